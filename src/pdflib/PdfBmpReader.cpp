// BMP decoding of our own: every header version (OS/2 1.x and 2.x, the
// Windows headers of 40 to 124 bytes), 1, 2, 4 and 8-bit palettes (also
// shorter than the depth allows), 16, 24 and 32-bit pixels with or without
// bit fields (any mask, 11-11-10 too), run-length data (RLE8, RLE4), and
// top-down rows. The planes count is not checked: readers ignore it.

#include "pdflib/PdfImageSource_p.h"

#include "pdflib/PdfCancel_p.h"
#include "pdflib/PdfDocument_p.h"
#include "pdflib/PdfInputFile_p.h"

#include <QImage>

#include <array>
#include <bit>
#include <cstdint>

namespace {

// The numbers as they stand in the header's compression field; readHeader refuses any other value.
enum Compression : std::uint32_t { Rgb = 0, Rle8 = 1, Rle4 = 2, BitFields = 3, AlphaBitFields = 6 };

// What readHeader hands to the decoders: width and height are positive, the sign of the stored
// height lives on in topDown, and for depths up to 8 the palette has exactly 2^bits entries.
struct Header {
    std::uint64_t dataOffset = 0;
    std::uint32_t size = 0; // of the information header
    std::int64_t width = 0, height = 0;
    bool topDown = false;
    int bits = 0;
    std::uint32_t compression = Rgb;
    // A mask of 0 means the channel is absent: a colour then decodes as 0, alpha as opaque.
    std::array<std::uint32_t, 4> masks{}; // red, green, blue, alpha
    QList<QRgb> palette;
};

[[noreturn]] void damaged(const std::string& path, const std::string& why)
{
    pdfFail(PdfErrImageDamaged, PdfLibError::Category::Damaged, "BMP file \"" + path + "\" is damaged: " + why, path);
}

[[noreturn]] void unsupported(const std::string& path, const std::string& what)
{
    pdfFail(PdfErrImageUnsupported, PdfLibError::Category::Unsupported,
            "BMP file \"" + path + "\" " + what + ", which cannot be read", path);
}

// Reads a little-endian number by starting at its last byte: 36 04 00 00 gives 0x436, which is
// 1078. There is no bounds check here, so callers must make sure that the bytes exist.
std::uint32_t le(const std::string& data, size_t at, int bytes)
{
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | std::uint8_t(data[at + size_t(i)]);
    return value;
}

void readMasks(Header& h, const std::string& data, size_t at, int count)
{
    for (int i = 0; i < count; ++i)
        h.masks[size_t(i)] = le(data, at + 4 * size_t(i), 4);
}

// The palette after the header: as many entries as it says or the depth
// allows, but never into the pixel data (OS/2 files often hold fewer).
void readPalette(PdfInputFile& file, Header& h, std::uint64_t start, std::uint32_t used)
{
    // The 12-byte header goes with entries of blue, green and red; the others add a fourth byte,
    // which is skipped.
    const int entrySize = h.size == 12 ? 3 : 4;
    // A count of 0 or one beyond the depth means the full table. With 8 bits, a palette at 54 and
    // pixels at 118, the next step cuts 256 entries to (118 - 54) / 4 = 16.
    std::uint64_t count = used > 0 && used < (1u << h.bits) ? used : (1u << h.bits);
    if (h.dataOffset >= start)
        count = std::min<std::uint64_t>(count, (h.dataOffset - start) / entrySize);
    const std::string entries = file.read(start, size_t(count) * entrySize);
    for (size_t i = 0; i + entrySize <= entries.size(); i += size_t(entrySize))
        h.palette.append(qRgb(std::uint8_t(entries[i + 2]), std::uint8_t(entries[i + 1]), std::uint8_t(entries[i])));
    // A pixel offset that lies before the palette cannot hold, so the pixels are taken to follow
    // the entries just read.
    if (h.dataOffset < start)
        h.dataOffset = start + entries.size();
    // Indices past a short palette show black, as the common decoders show them.
    while (h.palette.size() < (1 << h.bits))
        h.palette.append(qRgb(0, 0, 0));
}

Header readHeader(PdfInputFile& file)
{
    const std::string& path = file.path();
    // Room for the 14-byte file header, the longest information header and 16 bytes more. A
    // shorter result is caught by the size checks below.
    const std::string head = file.read(0, 14 + 124 + 16);
    if (head.size() < 2 || head.compare(0, 2, "BM") != 0)
        pdfFail(PdfErrImageUnknown, PdfLibError::Category::Unsupported, "\"" + path + "\" is not a BMP file", path);
    // 26 bytes are the file header plus the smallest information header, enough for the fixed
    // offsets up to the check of the full size.
    if (head.size() < 26)
        damaged(path, "its header is cut off");
    Header h;
    h.dataOffset = le(head, 10, 4);
    h.size = le(head, 14, 4);
    if (h.size != 12 && (h.size < 16 || h.size > 124))
        unsupported(path, "has a header of " + std::to_string(h.size) + " bytes");
    if (head.size() < 14 + size_t(h.size))
        damaged(path, "its header is cut off");
    std::uint32_t used = 0;
    if (h.size == 12) {
        h.width = le(head, 18, 2);
        h.height = le(head, 20, 2);
        h.bits = int(le(head, 24, 2));
    } else {
        // Read as signed, since a negative height marks top-down rows. Held in 64 bits, even the
        // lowest 32-bit value can be negated below.
        h.width = std::int32_t(le(head, 18, 4));
        h.height = std::int32_t(le(head, 22, 4));
        h.bits = int(le(head, 28, 2));
        // Shorter headers end before these fields: compression ends at byte 34, which is 14 + 20,
        // and the count of used colours at 50, which is 14 + 36.
        h.compression = h.size >= 20 ? le(head, 30, 4) : Rgb;
        used = h.size >= 36 ? le(head, 46, 4) : 0;
    }
    h.topDown = h.height < 0;
    h.height = h.height < 0 ? -h.height : h.height;
    // OS/2 2.x headers number their own compressions (3 Huffman, 4 RLE24).
    const bool os2 = h.size == 16 || h.size == 64;
    // Has to come before the general check, where 3 would pass for bit fields.
    if (os2 && (h.compression == 3 || h.compression == 4))
        unsupported(path, "uses OS/2 Huffman or RLE24 compression");
    std::uint64_t extra = 0;
    if (h.compression == BitFields || h.compression == AlphaBitFields) {
        // From 52 bytes on, the masks are part of the header. Below that they follow it, and extra
        // moves the start of the palette past them.
        if (h.size >= 52) {
            readMasks(h, head, 54, h.size >= 56 ? 4 : 3);
        } else {
            extra = h.compression == AlphaBitFields ? 16 : 12;
            // The added zeros keep the mask reads inside the string if the file ends early; a mask
            // that is not there then reads as 0.
            readMasks(h, file.read(14 + h.size, size_t(extra)) + std::string(16, '\0'), 0, int(extra / 4));
        }
    } else if (h.compression != Rgb && h.compression != Rle8 && h.compression != Rle4) {
        unsupported(path, "holds compression " + std::to_string(h.compression) + " (JPEG or PNG data)");
    }
    // These limits also keep the later stride and size sums far from overflowing 64 bits.
    if (h.width <= 0 || h.height <= 0 || h.width > 1000000 || h.height > 1000000)
        damaged(path, "its image size is not valid");
    pdfRequirePixelBudget("BMP file", path, h.width, h.height);
    const bool paletted = h.bits == 1 || h.bits == 2 || h.bits == 4 || h.bits == 8;
    if (!paletted && h.bits != 16 && h.bits != 24 && h.bits != 32)
        unsupported(path, "has " + std::to_string(h.bits) + " bits a pixel");
    // The decoders rely on this match: run-length data is written as one index byte a pixel, which
    // only fits the indexed image made for depths up to 8.
    if ((h.compression == Rle8 && h.bits != 8) || (h.compression == Rle4 && h.bits != 4)
        || ((h.compression == BitFields || h.compression == AlphaBitFields) && h.bits != 16 && h.bits != 32))
        damaged(path, "its compression does not fit its depth");
    if (paletted)
        readPalette(file, h, 14 + h.size + extra, used);
    else if (h.compression == Rgb && h.bits == 16)
        h.masks = {0x7C00, 0x03E0, 0x001F, 0};
    else if (h.compression == Rgb)
        h.masks = {0xFF0000, 0xFF00, 0xFF, 0};
    return h;
}

// One channel of a bit-field pixel, scaled to 0 to 255.
int channel(std::uint32_t pixel, std::uint32_t mask)
{
    // -1 tells an absent channel from one that holds 0, which matters for alpha.
    if (mask == 0)
        return -1;
    const int shift = std::countr_zero(mask);
    const std::uint64_t top = std::uint64_t(mask) >> shift;
    // Adding half of top rounds to the nearest value: mask 0x7C00 gives top 31, so a stored 16
    // becomes (4080 + 15) / 31 = 132. 64 bits are needed because a wide mask times 255 overflows
    // 32.
    return int(((std::uint64_t(pixel & mask) >> shift) * 255 + top / 2) / top);
}

// The image row `y` counted from the top, for a stored row counted from the bottom.
int rowOf(const Header& h, std::int64_t stored)
{
    return int(h.topDown ? stored : h.height - 1 - stored);
}

// Expects data to hold stride times height bytes, as pdfDecodeBmp checks before the call; the rows
// are read without further checks.
void decodeRows(const Header& h, const std::string& data, QImage& image)
{
    // Stored rows are padded to four bytes: 10 pixels of 24 bits are 240 bits, so (240 + 31) / 32
    // * 4 = 32 bytes.
    const std::uint64_t stride = (std::uint64_t(h.width) * h.bits + 31) / 32 * 4;
    bool alpha = false;
    for (std::int64_t stored = 0; stored < h.height; ++stored) {
        if (stored % 64 == 63)
            pdfCheckCancelled(64 * stride);
        const auto* row = reinterpret_cast<const std::uint8_t*>(data.data()) + stride * std::uint64_t(stored);
        uchar* out = image.scanLine(rowOf(h, stored));
        for (std::int64_t x = 0; x < h.width; ++x) {
            if (h.bits <= 8) {
                const std::uint64_t bit = std::uint64_t(x) * h.bits;
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 starts at bit 12,
                // so byte 1 is shifted by 0 and its low half is taken.
                out[x] = uchar((row[bit / 8] >> (8 - h.bits - int(bit % 8))) & ((1 << h.bits) - 1));
                continue;
            }
            const std::uint8_t* p = row + std::uint64_t(x) * (h.bits / 8);
            const std::uint32_t pixel = h.bits == 16 ? std::uint32_t(p[0] | p[1] << 8)
                                        : h.bits == 24
                                            ? std::uint32_t(p[0] | p[1] << 8 | p[2] << 16)
                                            : std::uint32_t(p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24);
            const int a = channel(pixel, h.masks[3]);
            alpha = alpha || a > 0;
            reinterpret_cast<QRgb*>(out)[x] =
                qRgba(std::max(channel(pixel, h.masks[0]), 0), std::max(channel(pixel, h.masks[1]), 0),
                      std::max(channel(pixel, h.masks[2]), 0), a < 0 ? 255 : a);
        }
    }
    // An alpha channel that is zero throughout is an unused one.
    if (h.bits > 8 && h.masks[3] != 0 && !alpha) {
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] |= 0xFF000000u;
        }
    }
}

// RLE8 and RLE4: pixels the data skips keep index 0.
void decodeRunLength(const Header& h, const std::string& path, const std::string& data, QImage& image)
{
    image.fill(0);
    const bool four = h.compression == Rle4;
    std::int64_t x = 0, y = 0;
    size_t pos = 0;
    // Pixels outside the image are dropped while x still advances, so a run that is too long does
    // not spill into the next row.
    auto put = [&](int index) {
        if (x < h.width && y < h.height)
            image.scanLine(rowOf(h, y))[x] = uchar(index);
        ++x;
    };
    auto byte = [&](size_t at) {
        if (at >= data.size())
            damaged(path, "its run-length data is truncated");
        return std::uint8_t(data[at]);
    };
    // Ends at the end-of-bitmap code or once y passes the last row, so a file without that code
    // still decodes if its rows are complete.
    for (std::size_t runs = 0; y < h.height; ++runs) {
        if (runs % 65536 == 65535)
            pdfCheckCancelled(std::uint64_t(65536) * 4);
        const int count = byte(pos), value = byte(pos + 1);
        pos += 2;
        if (count > 0) {
            // In RLE4 the two halves of the byte take turns, high half first: count 5 with value
            // 0x12 gives 1, 2, 1, 2, 1.
            for (int i = 0; i < count; ++i)
                put(four ? (i % 2 ? value & 15 : value >> 4) : value);
        } else if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            // A jump right and down from the current position, not from the start of a row.
            x += byte(pos);
            y += byte(pos + 1);
            pos += 2;
        } else {
            // Literal pixels, padded to an even number of bytes: 5 pixels in RLE4 take 3 bytes,
            // and pos moves on by 4.
            const size_t bytes = four ? (size_t(value) + 1) / 2 : size_t(value);
            for (int i = 0; i < value; ++i) {
                const int b = byte(pos + (four ? size_t(i) / 2 : size_t(i)));
                put(four ? (i % 2 ? b & 15 : b >> 4) : b);
            }
            pos += (bytes + 1) & ~size_t(1);
        }
    }
}

} // namespace

QImage pdfDecodeBmp(const std::string& path)
{
    PdfInputFile file(path);
    const Header h = readHeader(file);
    // Must come before the size is worked out, as the subtraction for run-length data would wrap
    // around.
    if (h.dataOffset >= file.size())
        damaged(path, "it holds no pixel data");
    const bool runLength = h.compression == Rle8 || h.compression == Rle4;
    const std::uint64_t stride = (std::uint64_t(h.width) * h.bits + 31) / 32 * 4;
    // Run-length data has no size known beforehand, so the rest of the file is taken and
    // decodeRunLength finds the end.
    const std::uint64_t size = runLength ? file.size() - h.dataOffset : stride * std::uint64_t(h.height);
    if (h.dataOffset + size > file.size())
        damaged(path, "it is truncated");
    const std::string data = file.read(h.dataOffset, size_t(size));
    // Depths of 1, 2 and 4 bits are also widened to one index byte a pixel, so both decoders can
    // write out[x] directly.
    QImage image(int(h.width), int(h.height), h.bits <= 8 ? QImage::Format_Indexed8 : QImage::Format_ARGB32);
    if (image.isNull())
        damaged(path, "it is too large to decode");
    if (h.bits <= 8)
        image.setColorTable(h.palette);
    if (runLength)
        decodeRunLength(h, path, data, image);
    else
        decodeRows(h, data, image);
    return image;
}
