// TIFF pages through libtiff. Bilevel CCITT G4 (and G3 1-D) pages with one
// strip keep their compressed data (CCITTFaxDecode); 8-bit grey, RGB,
// CIELab (turned into sRGB) and palette pages are read line by line;
// everything else through libtiff's RGBA interface, alpha becoming a mask.
// Every mode keeps the rows in the order the file stores them: the page's
// Orientation is applied when the image is placed. Each page is decoded once when it is
// loaded, so that a damaged file is refused then, and again when the PDF is
// written. Errors go to a handler of the open file, never to libtiff's
// process-wide one.

#include "PdfImageSource_p.h"

#include "PdfDocument_p.h"
#include "PdfInputFile_p.h"

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <memory>
#include <vector>

namespace {

enum class Mode { CcittCopy, Bilevel, Direct, Palette, Lab, Rgba };

struct Page {
    std::string path;
    int page = 1;           // 1-based
    std::uint32_t width = 0, height = 0;
    int bitsPerSample = 1, samples = 1, photometric = 0, compression = 1;
    int orientation = 1;    // as the file records it, applied when the image is placed
    Mode mode = Mode::Rgba;
    bool alpha = false;     // RGBA mode: the page has alpha below 255
    bool gray = false;      // RGBA mode: the page is grey
};

int handleError(TIFF*, void* userData, const char* module, const char* format, va_list arguments)
{
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    auto* message = static_cast<std::string*>(userData);
    if (message->empty())
        *message = std::string(module ? module : "libtiff") + ": " + text;
    return 1;
}

int ignoreWarning(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

// An open TIFF file on its page, with its own error messages.
class Tiff
{
public:
    Tiff(const std::string& path, int page) : m_path(path)
    {
        TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
        TIFFOpenOptionsSetErrorHandlerExtR(options, handleError, &m_error);
        TIFFOpenOptionsSetWarningHandlerExtR(options, ignoreWarning, nullptr);
        m_tiff.reset(TIFFOpenExt(path.c_str(), "r", options));
        TIFFOpenOptionsFree(options);
        if (!m_tiff) {
            PdfInputFile probe(path);   // a missing or unreadable file says so
            if (probe.read(0, 4) != std::string("II*\0", 4) && probe.read(0, 4) != std::string("MM\0*", 4)
                && probe.read(0, 4) != std::string("II+\0", 4) && probe.read(0, 4) != std::string("MM\0+", 4))
                pdfFail(PdfErrImageUnknown, PdfLibError::Category::Unsupported,
                        "\"" + path + "\" is not a TIFF file", path);
            fail("cannot be opened");
        }
        if (page < 1 || !TIFFSetDirectory(get(), tdir_t(page - 1))) {
            const int pages = page < 1 ? 0 : int(TIFFNumberOfDirectories(get()));
            pdfFail(PdfErrImagePage, PdfLibError::Category::Unsupported,
                    "TIFF file \"" + path + "\" has no page " + std::to_string(page) + " (it has "
                        + std::to_string(pages) + ")", path, page);
        }
    }
    Tiff(const Tiff&) = delete;
    Tiff& operator=(const Tiff&) = delete;

    TIFF* get() const { return m_tiff.get(); }

    [[noreturn]] void fail(const std::string& what) const
    {
        pdfFail(PdfErrImageDamaged, PdfLibError::Category::Damaged,
                "TIFF file \"" + m_path + "\" " + what + (m_error.empty() ? "" : " (" + m_error + ")"), m_path);
    }

    template <class T>
    T field(uint32_t tag, T fallback) const
    {
        T value = fallback;
        return TIFFGetFieldDefaulted(get(), tag, &value) ? value : fallback;
    }

private:
    std::string m_path;
    std::string m_error;
    // Closed also when the constructor throws.
    std::unique_ptr<TIFF, void (*)(TIFF*)> m_tiff{nullptr, [](TIFF* t) { TIFFClose(t); }};
};

Mode chooseMode(const Tiff& tiff, const Page& page)
{
    TIFF* t = tiff.get();
    const int planar = tiff.field<uint16_t>(TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    const bool lines = !TIFFIsTiled(t) && planar == PLANARCONFIG_CONTIG && page.compression != COMPRESSION_OJPEG;
    const bool grayish = page.photometric == PHOTOMETRIC_MINISWHITE || page.photometric == PHOTOMETRIC_MINISBLACK;
    if (page.samples == 1 && page.bitsPerSample == 1 && grayish && lines) {
        const uint32_t t4 = tiff.field<uint32_t>(TIFFTAG_GROUP3OPTIONS, 0);
        const bool fax = page.compression == COMPRESSION_CCITTFAX4
            || (page.compression == COMPRESSION_CCITTFAX3 && t4 == 0);
        const bool copyable = fax && TIFFNumberOfStrips(t) == 1 && page.photometric == PHOTOMETRIC_MINISWHITE
            && tiff.field<uint16_t>(TIFFTAG_FILLORDER, FILLORDER_MSB2LSB) == FILLORDER_MSB2LSB;
        return copyable ? Mode::CcittCopy : Mode::Bilevel;
    }
    uint16_t extraCount = 0;
    uint16_t* extraTypes = nullptr;
    const bool extra = TIFFGetFieldDefaulted(t, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes) && extraCount > 0;
    if (lines && !extra && page.bitsPerSample == 8 && page.compression != COMPRESSION_JPEG
        && ((page.samples == 1 && grayish) || (page.samples == 3 && page.photometric == PHOTOMETRIC_RGB)))
        return Mode::Direct;
    if (lines && !extra && page.bitsPerSample == 8 && page.samples == 3 && page.photometric == PHOTOMETRIC_CIELAB)
        return Mode::Lab;
    if (lines && !extra && page.samples == 1 && page.photometric == PHOTOMETRIC_PALETTE
        && (page.bitsPerSample == 1 || page.bitsPerSample == 2 || page.bitsPerSample == 4 || page.bitsPerSample == 8))
        return Mode::Palette;
    return Mode::Rgba;
}

// Calls `row` with each line of the page as the PDF holds it (Bilevel,
// Direct, Palette modes).
template <class Row>
void readLines(const Tiff& tiff, const Page& page, Row&& row)
{
    std::string line(size_t(TIFFScanlineSize(tiff.get())), '\0');
    for (uint32_t y = 0; y < page.height; ++y) {
        if (TIFFReadScanline(tiff.get(), line.data(), y, 0) < 0)
            tiff.fail("is damaged at line " + std::to_string(y + 1));
        row(line);
    }
}

// One CIELab sample (L 0 to 255 for 0 to 100, a and b signed) as sRGB. The
// file's white is taken as the white of sRGB, so Lab white stays white.
void labToRgb(const unsigned char* lab, std::string& rgb)
{
    const double fy = (lab[0] * 100.0 / 255.0 + 16) / 116;
    const double fx = fy + std::int8_t(lab[1]) / 500.0, fz = fy - std::int8_t(lab[2]) / 200.0;
    auto inverse = [](double t) { return t > 6.0 / 29 ? t * t * t : 3 * (6.0 / 29) * (6.0 / 29) * (t - 4.0 / 29); };
    const double x = inverse(fx) * 0.95047, y = inverse(fy), z = inverse(fz) * 1.08883;
    const double linear[3] = {3.2404542 * x - 1.5371385 * y - 0.4985314 * z, -0.9692660 * x + 1.8760108 * y + 0.0415560 * z,
                              0.0556434 * x - 0.2040259 * y + 1.0572252 * z};
    for (double c : linear) {
        c = std::clamp(c, 0.0, 1.0);
        c = c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
        rgb += char(int(c * 255 + 0.5));
    }
}

std::string labLine(const std::string& line)
{
    std::string rgb;
    for (size_t at = 0; at + 3 <= line.size(); at += 3)
        labToRgb(reinterpret_cast<const unsigned char*>(line.data()) + at, rgb);
    return rgb;
}

// The page as RGBA pixels in the order the file stores them (its
// orientation is applied when the image is placed).
std::vector<uint32_t> readRgba(const Tiff& tiff, const Page& page)
{
    char reason[1024] = "";
    if (!TIFFRGBAImageOK(tiff.get(), reason))
        pdfFail(PdfErrImageUnsupported, PdfLibError::Category::Unsupported,
                "TIFF file \"" + page.path + "\" cannot be read: " + reason, page.path, page.page);
    std::vector<uint32_t> raster(size_t(page.width) * page.height);
    if (!TIFFReadRGBAImageOriented(tiff.get(), page.width, page.height, raster.data(), page.orientation, 0))
        tiff.fail("is damaged");
    return raster;
}

void write(Pipeline* out, const std::string& bytes)
{
    out->write(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

enum class Plane { Colour, SoftMask, StencilMask };

void writeRgba(Pipeline* out, const Page& page, const std::vector<uint32_t>& raster, Plane plane)
{
    std::string row;
    for (uint32_t y = 0; y < page.height; ++y) {
        const uint32_t* pixels = raster.data() + size_t(y) * page.width;
        row.assign(plane == Plane::StencilMask ? (page.width + 7) / 8 : 0, '\0');
        for (uint32_t x = 0; x < page.width; ++x) {
            const uint32_t p = pixels[x];
            if (plane == Plane::SoftMask) {
                row += char(TIFFGetA(p));
            } else if (plane == Plane::StencilMask) {
                if (TIFFGetA(p) < 128)
                    row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
            } else {
                // libtiff's RGBA pixels are premultiplied by their alpha,
                // which the soft mask applies again.
                const unsigned a = TIFFGetA(p);
                auto colour = [a](unsigned c) { return char(a == 0 || a == 255 ? c : std::min(255u, (c * 255 + a / 2) / a)); };
                row += colour(TIFFGetR(p));
                if (!page.gray) {
                    row += colour(TIFFGetG(p));
                    row += colour(TIFFGetB(p));
                }
            }
        }
        write(out, row);
    }
}

// Writes one plane of the page, opening the file anew (write time).
void writePlane(const Page& page, const std::string& stamp, Plane plane, Pipeline* out)
{
    PdfInputFile::requireUnchanged(page.path, stamp);
    Tiff tiff(page.path, page.page);
    if (page.mode == Mode::CcittCopy) {
        const tmsize_t size = TIFFRawStripSize(tiff.get(), 0);
        std::string data(size_t(size > 0 ? size : 0), '\0');
        if (size <= 0 || TIFFReadRawStrip(tiff.get(), 0, data.data(), size) != size)
            tiff.fail("is damaged");
        write(out, data);
    } else if (page.mode == Mode::Rgba) {
        writeRgba(out, page, readRgba(tiff, page), plane);
    } else if (page.mode == Mode::Lab) {
        readLines(tiff, page, [out](const std::string& line) { write(out, labLine(line)); });
    } else {
        readLines(tiff, page, [out](const std::string& line) { write(out, line); });
    }
}

std::string palette(const Tiff& tiff, int bitsPerSample)
{
    uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (!TIFFGetField(tiff.get(), TIFFTAG_COLORMAP, &red, &green, &blue))
        tiff.fail("has no colour map");
    std::string rgb;
    for (int i = 0; i < (1 << bitsPerSample); ++i) {
        rgb += char(red[i] >> 8);
        rgb += char(green[i] >> 8);
        rgb += char(blue[i] >> 8);
    }
    return rgb;
}

void readResolution(const Tiff& tiff, PdfImageSource& image)
{
    float x = 0, y = 0;
    const int unit = tiff.field<uint16_t>(TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    if (!TIFFGetField(tiff.get(), TIFFTAG_XRESOLUTION, &x) || !TIFFGetField(tiff.get(), TIFFTAG_YRESOLUTION, &y)
        || x <= 0 || y <= 0 || unit == RESUNIT_NONE)
        return;
    const double factor = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
    image.dpiX = x * factor;
    image.dpiY = y * factor;
}

std::unique_ptr<PdfImageSource> maskOf(const Page& page, const std::string& stamp, Plane plane)
{
    return pdfMaskSource(int(page.width), int(page.height), plane == Plane::SoftMask,
                         [page, stamp, plane](Pipeline* out) { writePlane(page, stamp, plane, out); });
}

// Decodes the page once (load time) and fills in what the RGBA mode learns.
void validate(const Tiff& tiff, Page& page)
{
    if (page.mode != Mode::Rgba) {
        readLines(tiff, page, [](const std::string&) {});
        return;
    }
    const std::vector<uint32_t> raster = readRgba(tiff, page);
    page.gray = true;
    for (uint32_t p : raster) {
        page.alpha = page.alpha || TIFFGetA(p) != 255;
        page.gray = page.gray && TIFFGetR(p) == TIFFGetG(p) && TIFFGetG(p) == TIFFGetB(p);
    }
}

} // namespace

PdfImageSource pdfReadTiff(const PdfImageRequest& request)
{
    const std::string stamp = PdfInputFile(request.path).stamp();
    Tiff tiff(request.path, request.page);
    Page page;
    page.path = request.path;
    page.page = request.page;
    page.width = tiff.field<uint32_t>(TIFFTAG_IMAGEWIDTH, 0);
    page.height = tiff.field<uint32_t>(TIFFTAG_IMAGELENGTH, 0);
    page.bitsPerSample = tiff.field<uint16_t>(TIFFTAG_BITSPERSAMPLE, 1);
    page.samples = tiff.field<uint16_t>(TIFFTAG_SAMPLESPERPIXEL, 1);
    page.photometric = tiff.field<uint16_t>(TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    page.compression = tiff.field<uint16_t>(TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    page.orientation = tiff.field<uint16_t>(TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    if (page.orientation < ORIENTATION_TOPLEFT || page.orientation > ORIENTATION_LEFTBOT)
        page.orientation = ORIENTATION_TOPLEFT;
    if (page.width == 0 || page.height == 0 || page.width > 1000000 || page.height > 1000000)
        tiff.fail("has no valid image size");
    page.mode = chooseMode(tiff, page);
    validate(tiff, page);

    PdfImageSource image;
    image.width = int(page.width);
    image.height = int(page.height);
    image.orientation = page.orientation;
    readResolution(tiff, image);
    uint32_t iccSize = 0;
    void* icc = nullptr;
    if (TIFFGetField(tiff.get(), TIFFTAG_ICCPROFILE, &iccSize, &icc) && icc && iccSize > 0)
        image.iccProfile.assign(static_cast<const char*>(icc), iccSize);
    const bool minIsWhite = page.photometric == PHOTOMETRIC_MINISWHITE;
    switch (page.mode) {
    case Mode::CcittCopy:
        image.filter = "/CCITTFaxDecode";
        image.decodeParms = {{"/K", page.compression == COMPRESSION_CCITTFAX4 ? "-1" : "0"},
                             {"/Columns", std::to_string(page.width)},
                             {"/Rows", std::to_string(page.height)},
                             {"/EndOfBlock", "false"}};
        [[fallthrough]];
    case Mode::Bilevel:
        image.colorSpace = "/DeviceGray";
        image.components = 1;
        image.bitsPerComponent = 1;
        // Read lines of a min-is-white page have 1 for black.
        if (page.mode == Mode::Bilevel && minIsWhite)
            image.decode = {1, 0};
        image.iccProfile.clear();
        break;
    case Mode::Direct:
        image.colorSpace = page.samples == 1 ? "/DeviceGray" : "/DeviceRGB";
        image.components = page.samples;
        if (minIsWhite)
            image.decode = {1, 0};
        break;
    case Mode::Lab:
        image.colorSpace = "/DeviceRGB";
        image.components = 3;
        image.iccProfile.clear();
        break;
    case Mode::Palette:
        image.colorSpace = "/Indexed";
        image.components = 1;
        image.bitsPerComponent = page.bitsPerSample;
        image.palette = palette(tiff, page.bitsPerSample);
        break;
    case Mode::Rgba:
        image.colorSpace = page.gray ? "/DeviceGray" : "/DeviceRGB";
        image.components = page.gray ? 1 : 3;
        if (page.alpha)
            (request.compatibility >= 14 ? image.softMask : image.stencilMask) =
                maskOf(page, stamp, request.compatibility >= 14 ? Plane::SoftMask : Plane::StencilMask);
        break;
    }
    image.data = [page, stamp](Pipeline* out) { writePlane(page, stamp, Plane::Colour, out); };
    return image;
}
