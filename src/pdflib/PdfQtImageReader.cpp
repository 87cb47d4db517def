// BMP, GIF and the PNG variants that cannot be copied: decoded (BMP by our
// own reader, GIF by Qt's, PNG by libpng) and embedded losslessly (the writer
// compresses the samples).
// The file is decoded once when it is loaded, to check it and choose the
// colour and mask, and again when the PDF is written.

#include "pdflib/PdfImageSource_p.h"

#include "pdflib/PdfCancel_p.h"
#include "pdflib/PdfDocument_p.h"
#include "pdflib/PdfInputFile_p.h"

#include <QFile>
#include <QImage>
#include <QImageReader>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace {

enum class Colour { Indexed, Gray, Rgb };
// ColorKey marks one index or colour as transparent, Soft carries 8-bit alpha and Stencil one bit
// per pixel.
enum class Mask { None, ColorKey, Soft, Stencil };

// How an image is embedded, decided once at load and copied into the write function. The second
// decode follows it without planning again, so the samples match the colour space and mask already
// announced.
struct Plan {
    Colour colour = Colour::Rgb;
    Mask mask = Mask::None;
    // The first fully transparent palette entry, or -1; it is used only when the mask is ColorKey.
    int transparentIndex = -1;
    QRgb keyColour = 0; // direct images with a colour key
};

QImage decodeWithQt(const std::string& path, const char* format, std::string& error)
{
    // Opened by its bytes: a QString path would lose a name that is not UTF-8.
    QFile file;
    // O_NONBLOCK keeps the open from hanging on a named pipe, which the regular-file test then
    // refuses.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat info {
    };
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        // The QFile takes over the descriptor only once its open succeeds, so on failure it is
        // closed here.
        if (fd >= 0)
            ::close(fd);
        error = "cannot be opened";
        return {};
    }
    QImageReader reader(&file, format);
    // The pixels stay as stored, and the format given by the caller decides the decoder rather
    // than the file's content.
    reader.setAutoTransform(false);
    reader.setDecideFormatFromContent(false);
    // The size comes before the pixels are read, so an image over the budget is refused before
    // memory is spent on it.
    const QSize size = reader.size();
    if (size.isValid())
        pdfRequirePixelBudget(std::string(format) == "gif" ? "GIF file" : std::string(format) + " file", path,
                              size.width(), size.height());
    const QImage image = reader.read();
    // The text is set even after a successful read; decode looks at it only when the image is
    // null.
    error = reader.errorString().toStdString();
    return image;
}

// Gives the rest of the code just two layouts to handle: Indexed8 with a colour table, or ARGB32
// with straight alpha. The row loops and pixel() cast scan lines on the strength of this.
QImage decode(const std::string& path, const char* format)
{
    std::string error;
    const std::string type(format);
    QImage image = type == "bmp"   ? pdfDecodeBmp(path)
                   : type == "png" ? pdfDecodePng(path, error)
                                   : decodeWithQt(path, format, error);
    if (image.isNull()) {
        pdfFail(PdfErrImageDamaged, PdfLibError::Category::Damaged,
                std::string("Cannot read ") + format + " file \"" + path + "\": " + error, path);
    }
    // One-bit images pack eight pixels in a byte; Indexed8 gives each its own byte, so that x can
    // index the scan line directly.
    if (image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB)
        image = image.convertToFormat(QImage::Format_Indexed8);
    if (image.format() != QImage::Format_Indexed8 || image.colorCount() == 0)
        image = image.convertToFormat(QImage::Format_ARGB32);
    return image;
}

// Chooses the mask from the palette alone, whether or not a pixel uses the entry. Alphas 255, 0,
// 255 give a colour key on index 1. Two transparent entries, or one of alpha 128, need a real
// mask, because the key names a single index.
Plan planIndexed(const QImage& image, int compatibility)
{
    Plan plan;
    plan.colour = Colour::Indexed;
    int transparent = 0;
    bool partial = false;
    for (int i = 0; i < image.colorCount(); ++i) {
        const int alpha = qAlpha(image.color(i));
        if (alpha == 0 && ++transparent == 1)
            plan.transparentIndex = i;
        partial = partial || (alpha > 0 && alpha < 255);
    }
    if (transparent == 1 && !partial)
        plan.mask = Mask::ColorKey;
    else if (transparent > 0 || partial)
        plan.mask = compatibility >= 14 ? Mask::Soft : Mask::Stencil;
    return plan;
}

// A colour that no opaque pixel has, for a colour-key mask; false when
// every candidate is taken.
bool unusedColour(const QImage& image, bool gray, QRgb& key)
{
    // One flag per possible colour: 256 for gray, or 16,777,216 for RGB, which vector<bool> packs
    // into 2 MiB.
    std::vector<bool> used(gray ? 256 : (1u << 24));
    for (int y = 0; y < image.height(); ++y) {
        if (y % 64 == 63)
            pdfCheckCancelled(std::uint64_t(64) * 4 * std::uint64_t(image.width()));
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The caller comes here only when each alpha is 0 or 255, so the pixels skipped are
            // the ones that will take the key.
            if (qAlpha(row[x]) == 255)
                used[gray ? size_t(qRed(row[x])) : size_t(row[x] & 0xFFFFFF)] = true;
        }
    }
    // The lowest free value wins: a gray image whose visible pixels use 0 and 1 gets 2. If all 256
    // grays are taken, the caller falls back to a mask.
    for (size_t candidate = 0; candidate < used.size(); ++candidate) {
        if (!used[candidate]) {
            key = gray ? qRgb(int(candidate), int(candidate), int(candidate)) : QRgb(candidate | 0xFF000000u);
            return true;
        }
    }
    return false;
}

// Finds in one pass whether the visible pixels are gray, whether there is transparency and whether
// it is all-or-nothing. The gray result must be final before unusedColour runs, as it selects the
// range searched.
Plan planDirect(const QImage& image, int compatibility)
{
    Plan plan;
    bool gray = true;
    bool alpha = false;
    bool binary = true;
    for (int y = 0; y < image.height(); ++y) {
        if (y % 64 == 63)
            pdfCheckCancelled(std::uint64_t(64) * 4 * std::uint64_t(image.width()));
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int a = qAlpha(row[x]);
            // The colour hidden under a fully transparent pixel is not shown, so it does not force
            // the image to RGB.
            if (a != 0)
                gray = gray && qRed(row[x]) == qGreen(row[x]) && qGreen(row[x]) == qBlue(row[x]);
            alpha = alpha || a != 255;
            binary = binary && (a == 0 || a == 255);
        }
    }
    plan.colour = gray ? Colour::Gray : Colour::Rgb;
    // Fully transparent pixels (GIF transparency, binary PNG alpha) take a
    // colour no visible pixel has and become a colour-key mask.
    if (alpha && binary && unusedColour(image, gray, plan.keyColour))
        plan.mask = Mask::ColorKey;
    else if (alpha)
        plan.mask = compatibility >= 14 ? Mask::Soft : Mask::Stencil;
    return plan;
}

void writeBytes(Pipeline* out, const std::string& bytes)
{
    out->write(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// Returns the colour with its alpha for either layout that decode produces; another format would
// be misread by the cast.
QRgb pixel(const QImage& image, int x, int y)
{
    if (image.format() == QImage::Format_Indexed8)
        return image.color(image.constScanLine(y)[x]);
    return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
}

// Decodes again at write time and checks the file still gives the same image.
QImage redecode(const std::string& path, const std::string& format, const std::string& stamp, int width, int height)
{
    // The stamp is compared first, which spares the decode when the file has changed. The size is
    // compared afterwards because the width and height were fixed at load.
    PdfInputFile::requireUnchanged(path, stamp);
    QImage image = decode(path, format.c_str());
    if (image.width() != width || image.height() != height)
        pdfFail(PdfErrCannotOpenInput, PdfLibError::Category::InputOutput,
                "\"" + path + "\" was changed after it was loaded", path);
    return image;
}

// Writes the rows without padding: one index or gray byte per pixel, or three bytes in the order
// red, green, blue.
void writeColour(Pipeline* out, const QImage& image, const Plan& plan)
{
    const Colour colour = plan.colour;
    // Indexed images need no replacement, since their transparent pixels already hold the index
    // named by the key.
    const bool keyed = plan.mask == Mask::ColorKey && colour != Colour::Indexed;
    std::string row;
    for (int y = 0; y < image.height(); ++y) {
        row.clear();
        if (colour == Colour::Indexed) {
            // Cut to the width, because QImage pads scan lines to a multiple of four bytes.
            row.assign(reinterpret_cast<const char*>(image.constScanLine(y)), size_t(image.width()));
        } else {
            for (int x = 0; x < image.width(); ++x) {
                QRgb p = pixel(image, x, y);
                // Transparent pixels may hold any colour, even that of a visible pixel; only the
                // unused key colour lets the mask hit them alone.
                if (keyed && qAlpha(p) == 0)
                    p = plan.keyColour;
                row += char(qRed(p));
                if (colour == Colour::Rgb) {
                    row += char(qGreen(p));
                    row += char(qBlue(p));
                }
            }
        }
        writeBytes(out, row);
    }
}

void writeMask(Pipeline* out, const QImage& image, Mask mask)
{
    std::string row;
    for (int y = 0; y < image.height(); ++y) {
        // Refilled with zeros for each row, so no stencil bits carry over. A stencil row is
        // rounded up to whole bytes: 10 pixels take 2.
        row.assign(mask == Mask::Soft ? size_t(image.width()) : size_t(image.width() + 7) / 8, '\0');
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(pixel(image, x, y));
            if (mask == Mask::Soft)
                row[size_t(x)] = char(alpha);
            else if (alpha < 128) // a set bit masks the pixel out
                row[size_t(x / 8)] = char(row[size_t(x / 8)] | (0x80 >> (x % 8)));
        }
        writeBytes(out, row);
    }
}

// The function captures copies of the strings and decodes the file anew, apart from the decode for
// the colours, so no pixels are held between load and write.
std::unique_ptr<PdfImageSource> maskSource(const std::string& path, const std::string& format, const std::string& stamp,
                                           int width, int height, Mask mask)
{
    return pdfMaskSource(width, height, mask == Mask::Soft,
                         [=](Pipeline* out) { writeMask(out, redecode(path, format, stamp, width, height), mask); });
}

// The `bytes`-byte little-endian number at `at` of a BMP header.
std::uint32_t littleEndian(const std::string& header, size_t at, int bytes)
{
    // Starts at the last byte, the most significant one: 28 00 00 00 gives 40. The caller makes
    // sure the header is long enough.
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | std::uint8_t(header[at + size_t(i)]);
    return value;
}

// Qt gives images without a resolution 96 dpi; the BMP header tells
// whether the file has one of its own.
void bmpResolution(const std::string& path, double& dpiX, double& dpiY)
{
    PdfInputFile file(path);
    // Skips the 14-byte file header; offsets below count from the information header, whose first
    // field is its own size.
    const std::string header = file.read(14, 32);
    if (header.size() < 32)
        return;
    auto le32 = [&](size_t at) { return std::int32_t(littleEndian(header, at, 4)); };
    // Headers shorter than 40 bytes have no resolution fields, and the caller's values stay as
    // they were.
    if (le32(0) < 40)
        return;
    const std::int32_t x = le32(24), y = le32(28);
    if (x > 0 && y > 0) {
        // The file stores pixels per metre: 2835 * 0.0254 is about 72 dpi.
        dpiX = x * 0.0254;
        dpiY = y * 0.0254;
    }
}

[[noreturn]] void truncated(const std::string& path, const char* format, const std::string& why)
{
    pdfFail(PdfErrImageDamaged, PdfLibError::Category::Damaged,
            std::string(format) + " file \"" + path + "\" is damaged: " + why, path);
}

// Qt shows what it could read of a cut GIF; the layer refuses it. The walk
// over the file's blocks asks no more than a decoder needs: empty comment
// blocks, frames reaching past the screen and a missing trailer are shown by
// the common decoders, and so they pass.
void checkGif(const std::string& path)
{
    PdfInputFile file(path);
    auto byte = [&](std::uint64_t at) {
        const std::string b = file.read(at, 1);
        if (b.empty())
            truncated(path, "GIF", "it is truncated");
        return std::uint8_t(b[0]);
    };
    // Takes the position of a length byte and returns the one after the zero that ends the chain:
    // a block of 3 bytes at 100 has its terminator at 104, so the result is 105.
    auto skipSubBlocks = [&](std::uint64_t pos) {
        for (int length = byte(pos); length > 0; length = byte(pos))
            pos += 1 + std::uint64_t(length);
        return pos + 1;
    };
    // The top bit says a table follows, the low three bits its size: 0x80 gives 2 colours in 6
    // bytes, 0x87 gives 256 in 768.
    auto colourTable = [](std::uint8_t flags) { return flags & 0x80 ? 3 * (2u << (flags & 7)) : 0u; };
    // The signature and screen descriptor take 13 bytes, with the flags of the global table at
    // offset 10.
    std::uint64_t pos = 13 + colourTable(byte(10));
    int images = 0;
    // Until an image is found the walk goes on past the end, where byte() reports truncation;
    // after one, the end of the file may stand in for the trailer.
    while (pos < file.size() || images == 0) {
        const std::uint8_t block = byte(pos);
        if (block == 0x21) {
            pos = skipSubBlocks(pos + 2);
        } else if (block == 0x2C) {
            // Ten bytes of image descriptor with its flags last, an optional local table, then one
            // byte of LZW code size before the data blocks.
            pos = skipSubBlocks(pos + 10 + colourTable(byte(pos + 9)) + 1);
            ++images;
        } else if (block == 0x3B || images > 0) {
            break;
        } else {
            truncated(path, "GIF", "it holds an unknown block before its first image");
        }
    }
}

} // namespace

PdfImageSource pdfReadQtImage(const PdfImageRequest& request, const char* formatName)
{
    // Kept by value: the data functions run long after this call.
    const std::string format(formatName);
    const std::string& path = request.path;
    // Taken before the file is checked and decoded, so that a change during loading is also
    // noticed at write time.
    const std::string stamp = PdfInputFile(path).stamp();
    if (format == "gif")
        checkGif(path);
    const QImage image = decode(path, format.c_str());
    const Plan plan = image.format() == QImage::Format_Indexed8 ? planIndexed(image, request.compatibility)
                                                                : planDirect(image, request.compatibility);
    PdfImageSource source;
    source.width = image.width();
    source.height = image.height();
    source.bitsPerComponent = 8;
    if (plan.colour == Colour::Indexed) {
        source.colorSpace = "/Indexed";
        source.components = 1;
        for (int i = 0; i < image.colorCount(); ++i) {
            source.palette += char(qRed(image.color(i)));
            source.palette += char(qGreen(image.color(i)));
            source.palette += char(qBlue(image.color(i)));
        }
    } else {
        source.colorSpace = plan.colour == Colour::Gray ? "/DeviceGray" : "/DeviceRGB";
        source.components = plan.colour == Colour::Gray ? 1 : 3;
    }
    // For PNG, pdfReadPng fills in the resolution from its own chunks after this returns.
    if (format == "bmp")
        bmpResolution(path, source.dpiX, source.dpiY);
    const int width = image.width(), height = image.height();
    // Captures the plan and copies of the strings but not the image, whose pixels are freed on
    // return.
    source.data = [=](Pipeline* out) { writeColour(out, redecode(path, format, stamp, width, height), plan); };
    if (plan.mask == Mask::ColorKey && plan.colour == Colour::Indexed) {
        // The key is a lowest and highest value per component, equal here so that exactly one
        // index or colour matches; a gray key of 2 becomes 2, 2.
        source.colorKey = {plan.transparentIndex, plan.transparentIndex};
    } else if (plan.mask == Mask::ColorKey) {
        const QRgb k = plan.keyColour;
        source.colorKey = plan.colour == Colour::Gray
                              ? std::vector<int>{qRed(k), qRed(k)}
                              : std::vector<int>{qRed(k), qRed(k), qGreen(k), qGreen(k), qBlue(k), qBlue(k)};
    } else if (plan.mask == Mask::Soft)
        source.softMask = maskSource(path, format, stamp, width, height, Mask::Soft);
    else if (plan.mask == Mask::Stencil)
        source.stencilMask = maskSource(path, format, stamp, width, height, Mask::Stencil);
    return source;
}
