/*
 * Builds a whole TIFF in memory and writes it to disk in one go. Each page becomes either a JPEG
 * stream or raw RGB bytes, appended to the Writer ahead of the directory that describes it.
 * Directories form a chain: each page's offset is patched into the slot left by the header or by
 * the previous directory, so pages must be written in order.
 */
#include "OldJpegTiff.h"

#include <QFile>

#include <cstdint>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace {

std::vector<unsigned char> encodeJpeg(const QImage& image)
{
    // RGB888 stores three bytes per pixel in R, G, B order, matching the component count and
    // colour space set below.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct c{};
    jpeg_error_mgr errors{};
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // The library allocates this buffer and settles its address and size by jpeg_finish_compress,
    // so it is copied only after that and then freed here.
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = static_cast<JDIMENSION>(rgb.width());
    c.image_height = static_cast<JDIMENSION>(rgb.height());
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // Needs the input colour space set first. The defaults store YCbCr with 2 x 2 subsampling,
    // which the directory's tags 262 and 530 declare.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    for (int y = 0; y < rgb.height(); ++y) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(y));
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    std::vector<unsigned char> data(buffer, buffer + size);
    std::free(buffer);
    jpeg_destroy_compress(&c);
    return data;
}

std::vector<unsigned char> rawRgb(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    std::vector<unsigned char> data;
    // Copies only the pixels of each row, as QImage pads rows to four bytes: a 50-pixel row has
    // 150 bytes of data in 152.
    for (int y = 0; y < rgb.height(); ++y)
        data.insert(data.end(), rgb.constScanLine(y), rgb.constScanLine(y) + 3 * rgb.width());
    return data;
}

// A little-endian TIFF being put together.
struct Writer {
    // Byte order mark, the number 42 and a zero offset at byte 4, filled in once the first
    // directory's place is known.
    std::vector<unsigned char> bytes{'I', 'I', 42, 0, 0, 0, 0, 0};

    void u16(std::uint32_t v)
    {
        bytes.push_back(static_cast<unsigned char>(v));
        bytes.push_back(static_cast<unsigned char>(v >> 8));
    }
    void u32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
    }
    void patch32(std::size_t at, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
    }
    // Returns where the data starts. Odd lengths get a padding byte, because TIFF offsets must be
    // even; the padding is not part of the size stored in the directory.
    std::uint32_t append(const std::vector<unsigned char>& data)
    {
        const auto at = static_cast<std::uint32_t>(bytes.size());
        bytes.insert(bytes.end(), data.begin(), data.end());
        if (bytes.size() % 2)
            bytes.push_back(0);
        return at;
    }
};

struct Entry {
    std::uint16_t tag;
    std::uint16_t type; // 3 SHORT, 4 LONG
    std::uint32_t count;
    // Holds the value itself if it fits in four bytes, otherwise the offset of the data.
    std::uint32_t value;
};

} // namespace

bool OldJpegTiff::write(const QString& path, const QList<QImage>& pages, const QList<bool>& oldStyle)
{
    Writer w;
    std::size_t next = 4; // where the offset of the next directory goes
    for (int k = 0; k < pages.size(); ++k) {
        const QImage& page = pages[k];
        // Pages beyond the end of a shorter list count as old-style too.
        const bool old = oldStyle.isEmpty() || oldStyle.value(k, true);
        const std::vector<unsigned char> data = old ? encodeJpeg(page) : rawRgb(page);
        const std::uint32_t at = w.append(data);
        // Three SHORTs of 8 take six bytes, too many for an entry's value field, so they are
        // stored apart and referred to by offset.
        const std::uint32_t bits = w.append({8, 0, 8, 0, 8, 0});
        const auto width = static_cast<std::uint32_t>(page.width());
        const auto height = static_cast<std::uint32_t>(page.height());
        const auto size = static_cast<std::uint32_t>(data.size());
        // Entries must stay in ascending tag order; those added below for old-style pages all have
        // higher numbers.
        std::vector<Entry> entries = {
            {256, 4, 1, width},         {257, 4, 1, height}, {258, 3, 3, bits}, {259, 3, 1, old ? 6u : 1u},
            {262, 3, 1, old ? 6u : 2u}, {273, 4, 1, at},     {277, 3, 1, 3},    {278, 4, 1, height},
            {279, 4, 1, size},          {284, 3, 1, 1}};
        if (old) {
            entries.push_back({512, 3, 1, 1}); // baseline process
            entries.push_back({513, 4, 1, at}); // JPEGInterchangeFormat
            entries.push_back({514, 4, 1, size}); // and its length
            // Gives 0x00020002, written as bytes 2, 0, 2, 0: two SHORTs that fit in the value
            // field.
            entries.push_back({530, 3, 2, 2u | 2u << 16}); // YCbCr 2 x 2
        }
        w.patch32(next, static_cast<std::uint32_t>(w.bytes.size()));
        w.u16(static_cast<std::uint32_t>(entries.size()));
        for (const Entry& e : entries) {
            w.u16(e.tag);
            w.u16(e.type);
            w.u32(e.count);
            w.u32(e.value);
        }
        // Remembers the closing zero as the slot for the next page's directory; on the last page
        // it stays zero and ends the chain.
        next = w.bytes.size();
        w.u32(0);
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly)
           && file.write(reinterpret_cast<const char*>(w.bytes.data()), static_cast<qint64>(w.bytes.size()))
                  == static_cast<qint64>(w.bytes.size());
}
