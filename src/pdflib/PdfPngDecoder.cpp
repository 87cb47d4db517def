// PNG files that cannot be copied, decoded with libpng: palette images stay
// indexed (with the palette's alpha), everything else becomes 8-bit RGBA
// with 16-bit samples rounded and a transparent colour turned into alpha.
// No gamma is applied, as viewers show PNG files.

#include "pdflib/PdfImageSource_p.h"

#include "pdflib/PdfCancel_p.h"
#include "pdflib/PdfInputFile_p.h"
#include <png.h>

#include <QImage>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Reader {
    // Read through the object's file gate, a large piece at a time.
    std::unique_ptr<PdfInputFile> file;
    std::uint64_t offset = 0;
    std::string piece;
    std::size_t used = 0;
    // What a read threw, passed on once libpng's long jump is over.
    std::exception_ptr thrown;
    png_structp png = nullptr;
    png_infop info = nullptr;
    char error[256] = "";

    ~Reader()
    {
        if (png)
            png_destroy_read_struct(&png, &info, nullptr);
    }
};

constexpr std::size_t kReadPiece = std::size_t(256) << 10;

// Fills `data` from the file; false at its end or when the read threw.
bool readInto(Reader& r, png_bytep data, std::size_t length) noexcept
{
    try {
        while (length > 0) {
            if (r.used == r.piece.size()) {
                r.piece = r.file->read(r.offset, kReadPiece);
                r.offset += r.piece.size();
                r.used = 0;
                if (r.piece.empty())
                    return false;
            }
            const std::size_t count = std::min(length, r.piece.size() - r.used);
            std::copy_n(r.piece.data() + r.used, count, data);
            r.used += count;
            data += count;
            length -= count;
        }
        return true;
    } catch (...) {
        r.thrown = std::current_exception();
        return false;
    }
}

void readData(png_structp png, png_bytep data, png_size_t length)
{
    if (!readInto(*static_cast<Reader*>(png_get_io_ptr(png)), data, length))
        png_error(png, "the file ended early or cannot be read");
}

void onError(png_structp png, png_const_charp message)
{
    auto* reader = static_cast<Reader*>(png_get_error_ptr(png));
    std::snprintf(reader->error, sizeof reader->error, "%s", message);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp)
{
}

// Pixels with alpha as blue, green, red, alpha bytes are ARGB32 on a
// little-endian machine.
constexpr QImage::Format kDirectFormat =
    Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? QImage::Format_ARGB32 : QImage::Format_RGBA8888;

// The steps that may end in libpng's long jump hold no C++ objects.
bool readHeader(Reader& r, bool& indexed)
{
    if (setjmp(png_jmpbuf(r.png)))
        return false;
    png_set_read_fn(r.png, &r, readData);
    png_read_info(r.png, r.info);
    indexed = png_get_color_type(r.png, r.info) == PNG_COLOR_TYPE_PALETTE;
    if (indexed) {
        png_set_packing(r.png);
    } else {
        png_set_expand(r.png);
        png_set_scale_16(r.png);
        png_set_gray_to_rgb(r.png);
        png_set_add_alpha(r.png, 0xFF, PNG_FILLER_AFTER);
        // Straight into the layout the layer works on (kDirectFormat): a
        // large image is not converted again, a long step a cancel cannot stop.
        if (kDirectFormat == QImage::Format_ARGB32)
            png_set_bgr(r.png);
    }
    png_set_interlace_handling(r.png);
    png_read_update_info(r.png, r.info);
    return true;
}

// Row by row, so that a cancel is seen within a few rows; the loop is a
// function of its own, out of the long jump's frame.
void readEveryRow(Reader& r, png_bytepp rows)
{
    const int passes = png_get_interlace_type(r.png, r.info) == PNG_INTERLACE_ADAM7 ? 7 : 1;
    const png_uint_32 height = png_get_image_height(r.png, r.info);
    const std::uint64_t rowBytes = png_get_rowbytes(r.png, r.info);
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) {
            if (y % 64 == 63)
                pdfCheckCancelled(64 * rowBytes);
            png_read_row(r.png, rows[y], nullptr);
        }
    }
}

bool readRows(Reader& r, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(r.png)))
        return false;
    readEveryRow(r, rows);
    png_read_end(r.png, nullptr);
    return true;
}

void setPalette(Reader& r, QImage& image)
{
    png_colorp colours = nullptr;
    int count = 0;
    png_get_PLTE(r.png, r.info, &colours, &count);
    png_bytep alpha = nullptr;
    int alphas = 0;
    png_get_tRNS(r.png, r.info, &alpha, &alphas, nullptr);
    QList<QRgb> table;
    for (int i = 0; i < count; ++i)
        table.append(qRgba(colours[i].red, colours[i].green, colours[i].blue, i < alphas ? alpha[i] : 255));
    // Indices past the palette show black, as the common decoders show them.
    while (table.size() < 256)
        table.append(qRgb(0, 0, 0));
    image.setColorTable(table);
}

} // namespace

QImage pdfDecodePng(const std::string& path, std::string& error)
{
    Reader r;
    r.file = std::make_unique<PdfInputFile>(path);
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, onError, onWarning);
    r.info = r.png ? png_create_info_struct(r.png) : nullptr;
    bool indexed = false;
    if (!r.info || !readHeader(r, indexed)) {
        if (r.thrown)
            std::rethrow_exception(r.thrown);
        error = r.error[0] ? r.error : "it cannot be read";
        return {};
    }
    const int width = int(png_get_image_width(r.png, r.info)), height = int(png_get_image_height(r.png, r.info));
    pdfRequirePixelBudget("PNG file", path, width, height);
    QImage image(width, height, indexed ? QImage::Format_Indexed8 : kDirectFormat);
    if (image.isNull()) {
        error = "it is too large to decode";
        return {};
    }
    std::vector<png_bytep> rows;
    rows.reserve(size_t(height));
    for (int y = 0; y < height; ++y)
        rows.push_back(image.scanLine(y));
    if (!readRows(r, rows.data())) {
        if (r.thrown)
            std::rethrow_exception(r.thrown);
        error = r.error;
        return {};
    }
    if (indexed)
        setPalette(r, image);
    return image;
}
