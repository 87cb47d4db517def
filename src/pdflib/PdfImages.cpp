/*
 * Loads image files into image XObjects of the output and draws them on pages. A load checks the
 * options, settles the format (from the file's first bytes for "auto"), has that format's reader
 * describe the image as a PdfImageSource, and builds a stream from it whose samples come from a
 * function called when the stream is written. What a later placement needs, the XObject with its
 * pixel size, resolution and orientation, is kept under an integer handle, which fit and close
 * take. The scratch string is shared by the images loaded through one PdfImages, their masks
 * included.
 */
#include "pdflib/PdfImages_p.h"

#include "pdflib/PdfCancel_p.h"
#include "pdflib/PdfDocument_p.h"
#include "pdflib/PdfImageSource_p.h"
#include "pdflib/PdfInputFile_p.h"
#include "pdflib/PdfNumbers_p.h"
#include "pdflib/PdfOptionList_p.h"
#include "pdflib/PdfPlacement_p.h"

#include <qpdf/QPDF.hh>

namespace {

// `text` brings its own leading slash, as in "/DeviceRGB"; none is added here.
QPDFObjectHandle name(const std::string& text)
{
    return QPDFObjectHandle::newName(text);
}

QPDFObjectHandle parmsOf(const PdfImageSource& source)
{
    if (source.decodeParms.empty())
        return QPDFObjectHandle::newNull();
    QPDFObjectHandle parms = QPDFObjectHandle::newDictionary();
    // Values are parsed as PDF tokens, so "15" becomes an integer and "true" a boolean, not
    // strings.
    for (const auto& [key, value] : source.decodeParms)
        parms.replaceKey(key, QPDFObjectHandle::parse(value));
    return parms;
}

QPDFObjectHandle iccColorSpace(QPDF& pdf, const std::string& profile, int components)
{
    QPDFObjectHandle stream = QPDFObjectHandle::newStream(&pdf, profile);
    stream.getDict().replaceKey("/N", QPDFObjectHandle::newInteger(components));
    // The alternate space must have as many components as /N says. Callers come here only after
    // profileFits, so what is neither 1 nor 3 is 4.
    stream.getDict().replaceKey("/Alternate", name(components == 1   ? "/DeviceGray"
                                                   : components == 3 ? "/DeviceRGB"
                                                                     : "/DeviceCMYK"));
    QPDFObjectHandle space = QPDFObjectHandle::newArray();
    space.appendItem(name("/ICCBased"));
    space.appendItem(stream);
    return space;
}

// The ICC profile's colour space signature must match the image's colours.
bool profileFits(const std::string& profile, int components)
{
    // An image without a profile has an empty string here and ends at this test, which also keeps
    // the substr below within the data.
    if (profile.size() < 132)
        return false;
    // The signature is four characters padded with a blank, hence "RGB " in the comparison.
    const std::string space = profile.substr(16, 4);
    return (components == 1 && space == "GRAY") || (components == 3 && space == "RGB ")
           || (components == 4 && space == "CMYK");
}

QPDFObjectHandle colorSpaceOf(QPDF& pdf, const PdfImageSource& source, bool honourIcc)
{
    // An indexed image has one component, but its profile describes the palette's colours, so it
    // is checked against 3. A profile that does not fit is dropped and the device space used
    // instead.
    const bool icc =
        honourIcc && profileFits(source.iccProfile, source.colorSpace == "/Indexed" ? 3 : source.components);
    if (source.colorSpace == "/Indexed") {
        QPDFObjectHandle space = QPDFObjectHandle::newArray();
        space.appendItem(name("/Indexed"));
        space.appendItem(icc ? iccColorSpace(pdf, source.iccProfile, 3) : name("/DeviceRGB"));
        // PDF wants the highest index, not the number of colours: a palette of 48 bytes holds 16
        // colours and gives 15.
        space.appendItem(QPDFObjectHandle::newInteger(int(source.palette.size() / 3) - 1));
        space.appendItem(QPDFObjectHandle::newString(source.palette));
        return space;
    }
    return icc ? iccColorSpace(pdf, source.iccProfile, source.components) : name(source.colorSpace);
}

QPDFObjectHandle numberArray(const std::vector<double>& values)
{
    QPDFObjectHandle array = QPDFObjectHandle::newArray();
    // Up to four decimals with trailing zeros trimmed: 0.5 is written as 0.5, not 0.5000.
    for (double value : values)
        array.appendItem(QPDFObjectHandle::newReal(value, 4, true));
    return array;
}

// Builds the stream and its dictionary, calling itself for a mask, which becomes an image stream
// of its own. Keys whose value the source leaves empty or zero are left out.
QPDFObjectHandle makeImage(QPDF& pdf, const PdfImageSource& source, bool honourIcc,
                           const std::shared_ptr<std::string>& scratch)
{
    QPDFObjectHandle image = QPDFObjectHandle::newStream(&pdf);
    QPDFObjectHandle dict = image.getDict();
    dict.replaceKey("/Type", name("/XObject"));
    dict.replaceKey("/Subtype", name("/Image"));
    dict.replaceKey("/Width", QPDFObjectHandle::newInteger(source.width));
    dict.replaceKey("/Height", QPDFObjectHandle::newInteger(source.height));
    // A stencil mask has no colour space, so the two keys exclude each other. With an empty
    // colorSpace neither is written, and the image data itself tells its colours.
    if (source.imageMask) {
        dict.replaceKey("/ImageMask", QPDFObjectHandle::newBool(true));
    } else if (!source.colorSpace.empty()) {
        dict.replaceKey("/ColorSpace", colorSpaceOf(pdf, source, honourIcc));
    }
    if (source.bitsPerComponent > 0)
        dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(source.bitsPerComponent));
    if (!source.decode.empty())
        dict.replaceKey("/Decode", numberArray(source.decode));
    if (!source.colorKey.empty()) {
        QPDFObjectHandle key = QPDFObjectHandle::newArray();
        for (int value : source.colorKey)
            key.appendItem(QPDFObjectHandle::newInteger(value));
        dict.replaceKey("/Mask", key);
    }
    // Masks are made with honourIcc false: their gray values are coverage, not colour to be
    // managed.
    if (source.softMask)
        dict.replaceKey("/SMask", makeImage(pdf, *source.softMask, false, scratch));
    // A colour key and a stencil both live under /Mask. This comes after the colour key, so the
    // stencil replaces it when a source has both.
    if (source.stencilMask)
        dict.replaceKey("/Mask", makeImage(pdf, *source.stencilMask, false, scratch));
    // The writer expects the provider to finish the pipeline.
    // Decoding may take long: the bytes ask for a cancel as they come.
    auto provide = [data = source.filePieces ? PdfFilePieces::pipe(source.filePieces, scratch)
                                             : source.data](Pipeline* out) {
        PdfCancelPipeline checked(out);
        data(&checked);
        checked.finish();
    };
    // The writer calls `provide` long after `source`, a local of load, may be gone, so the lambda
    // owns its data function and must not capture `source` by reference. A null filter marks the
    // data as raw samples.
    image.replaceStreamData(provide, source.filter.empty() ? QPDFObjectHandle::newNull() : name(source.filter),
                            parmsOf(source));
    // Data that comes with its filter (a JPEG, a JPEG 2000 file, a PNG's
    // compressed rows) is written as it comes: the writer would otherwise
    // read it once to try to decode it and, finding it cannot (or can, and
    // compressing it again), read it a second time.
    if (!source.filter.empty())
        image.setFilterOnWrite(false);
    return image;
}

// The image's unit square turned onto itself as the file's orientation
// (1 to 8) asks, so that the image is shown as its viewers show it.
PdfMatrix orientationMatrix(int orientation)
{
    // Each row is a, b, c, d, e, f, with e and f moving the turned square back onto 0 to 1.
    // Orientation 6 maps (x, y) to (y, 1 - x): the lower-left corner (0, 0) goes to the upper left
    // (0, 1), a quarter turn clockwise.
    static const PdfMatrix turns[8] = {
        {1, 0, 0, 1, 0, 0},   {-1, 0, 0, 1, 1, 0}, {-1, 0, 0, -1, 1, 1}, {1, 0, 0, -1, 0, 1},
        {0, -1, -1, 0, 1, 1}, {0, -1, 1, 0, 0, 1}, {0, 1, 1, 0, 0, 0},   {0, 1, -1, 0, 1, 0},
    };
    return orientation >= 1 && orientation <= 8 ? turns[orientation - 1] : PdfMatrix();
}

// `type` is in lower case and no longer "auto". The empty string of a file that was not recognised
// matches no branch and reaches the failure at the end.
PdfImageSource readImage(const std::string& type, const PdfImageRequest& request)
{
    if (type == "jpeg")
        return pdfReadJpeg(request);
    if (type == "jpeg2000")
        return pdfReadJpeg2000(request);
    if (type == "png")
        return pdfReadPng(request);
    if (type == "tiff")
        return pdfReadTiff(request);
    // These two share one reader, so the content is compared with the type asked for first; the
    // other readers refuse a foreign file themselves.
    if (type == "gif" || type == "bmp") {
        if (pdfSniffImageType(request.path) != type)
            pdfFail(PdfErrImageUnknown, PdfLibError::Category::Unsupported,
                    "\"" + request.path + "\" is not a " + (type == "gif" ? "GIF" : "BMP") + " file", request.path);
        return pdfReadQtImage(request, type.c_str());
    }
    pdfFail(PdfErrImageUnknown, PdfLibError::Category::Unsupported,
            "\"" + request.path + "\" is not an image file of a known type", request.path);
}

} // namespace

// No filter is set, so `data` must produce raw rows: a byte per pixel for a soft mask, a bit per
// pixel for a stencil. The caller hangs the result on softMask or stencilMask of the image it
// belongs to.
std::unique_ptr<PdfImageSource> pdfMaskSource(int width, int height, bool soft, std::function<void(Pipeline*)> data)
{
    auto source = std::make_unique<PdfImageSource>();
    source->width = width;
    source->height = height;
    source->components = 1;
    if (soft) {
        source->colorSpace = "/DeviceGray";
        source->bitsPerComponent = 8;
    } else {
        source->imageMask = true;
        source->bitsPerComponent = 1;
    }
    source->data = std::move(data);
    return source;
}

void pdfRequirePixelBudget(const std::string& kind, const std::string& path, long long width, long long height,
                           int page)
{
    // The product is taken in long long: 100000 x 100000 is 10,000,000,000, which would overflow a
    // 32-bit int. An image exactly at the limit passes.
    if (width * height <= PdfLimits::ImagePixels)
        return;
    pdfFail(PdfErrImageTooLarge, PdfLibError::Category::Unsupported,
            kind + " \"" + path + "\" is too large: " + (page > 0 ? "page " + std::to_string(page) + " has " : "")
                + std::to_string(width) + " x " + std::to_string(height) + " pixels, above the limit of "
                + std::to_string(PdfLimits::ImagePixels) + " pixels",
            path, page);
}

std::string pdfSniffImageType(const std::string& path)
{
    PdfInputFile file(path);
    // Twelve bytes are enough for the longest signature below. With fewer, compare finds the
    // strings unequal rather than reading past the end.
    const std::string head = file.read(0, 12);
    auto starts = [&](std::string_view magic) { return head.compare(0, magic.size(), magic) == 0; };
    if (starts("\xFF\xD8\xFF"))
        return "jpeg";
    if (starts("\x89PNG\r\n\x1A\n"))
        return "png";
    if (starts("GIF87a") || starts("GIF89a"))
        return "gif";
    if (starts("BM"))
        return "bmp";
    // The lengths are given because these signatures contain zero bytes, at which a plain literal
    // would be cut short. Both byte orders are taken, for classic TIFF (*) and BigTIFF (+).
    if (starts(std::string_view("II*\0", 4)) || starts(std::string_view("MM\0*", 4))
        || starts(std::string_view("II+\0", 4)) || starts(std::string_view("MM\0+", 4)))
        return "tiff";
    // Either a JPEG 2000 file with its boxes or a bare codestream.
    if (starts(std::string_view("\x00\x00\x00\x0C\x6A\x50\x20\x20\x0D\x0A\x87\x0A", 12))
        || starts(std::string_view("\xFF\x4F\xFF\x51", 4)))
        return "jpeg2000";
    return "";
}

PdfImages::PdfImages(PdfDocument& document)
    : m_document(document)
{
}
PdfImages::~PdfImages()
{
    pdfReleaseTiff();
}

int PdfImages::load(const std::string& typeText, const std::string& filename, const char* optlist)
{
    m_document.requireDocument();
    PdfOptionList options(optlist,
                          {{"page", PdfOptionList::Kind::Value}, {"honoriccprofile", PdfOptionList::Kind::Flag}});
    PdfImageRequest request;
    request.path = filename;
    request.page = options.integer("page", 1, 1, 1000000);
    request.compatibility = m_document.compatibility();
    request.keepRead = m_document.writesAsItGoes();
    std::string type = pdfLowered(typeText);
    static const char* const types[] = {"jpeg", "jpeg2000", "bmp", "gif", "png", "tiff", "auto"};
    if (std::find(std::begin(types), std::end(types), type) == std::end(types))
        pdfFail(PdfErrParameter, PdfLibError::Category::Internal, "Unknown image type \"" + typeText + "\"");
    if (filename.empty())
        pdfFail(PdfErrCannotOpenInput, PdfLibError::Category::InputOutput, "No image file name given");
    // The type must be settled before the page and compatibility checks below, which depend on it.
    if (type == "auto")
        type = pdfSniffImageType(filename);
    if (type != "tiff" && request.page != 1)
        pdfFail(PdfErrImagePage, PdfLibError::Category::Unsupported,
                "\"" + filename + "\" has no page " + std::to_string(request.page), filename, request.page);
    if (type == "jpeg2000" && m_document.compatibility() < 15)
        pdfFail(PdfErrNeedsPdf15, PdfLibError::Category::Unsupported,
                "JPEG 2000 image \"" + filename + "\" needs PDF 1.5 or above (compatibility is "
                    + m_document.parameters().compatibilityText() + ")",
                filename);
    const PdfImageSource source = readImage(type, request);
    Entry entry;
    entry.xobject = makeImage(m_document.output(), source, options.flag("honoriccprofile", true), m_scratch);
    if (source.filePieces) {
        // Copied file to file when written; bytes read already go at once.
        m_document.copyStreamData(entry.xobject, source.filePieces);
        if (source.filePieces->bytes)
            m_document.writeNow(entry.xobject);
    }
    entry.pixelWidth = source.width;
    entry.pixelHeight = source.height;
    entry.dpiX = source.dpiX;
    entry.dpiY = source.dpiY;
    entry.orientation = source.orientation;
    // The handle is taken last, so a load that throws uses none up. Numbers start at 0 and are not
    // given out again after close.
    const int handle = m_nextHandle++;
    m_entries.emplace(handle, std::move(entry));
    return handle;
}

// Fails for a handle never given out or closed since. The reference stays good until that image is
// closed.
PdfImages::Entry& PdfImages::entry(int image)
{
    const auto found = m_entries.find(image);
    if (found == m_entries.end())
        pdfFail(PdfErrBadHandle, PdfLibError::Category::Internal,
                "Image handle " + std::to_string(image) + " is not valid");
    return found->second;
}

void PdfImages::fit(int image, double x, double y, const char* optlist)
{
    m_document.requirePage();
    Entry& e = entry(image);
    const PdfOptionList options = pdfFitOptionList(optlist);
    const PdfFitOptions fit = PdfFitOptions::from(options);
    // One value serves both axes, since dpi[0] and dpi.back() are then the same element; two
    // values are horizontal, then vertical.
    const std::vector<double> dpi = options.numbers("dpi", 1, 2, 0, 100000);
    double dpiX = dpi.empty() ? 0 : dpi[0];
    double dpiY = dpi.empty() ? 0 : dpi.back();
    // The two resolutions are replaced together: if either is missing or zero, both come from the
    // file, and if the file lacks one, both are 72, which makes a pixel one point.
    if (dpiX <= 0 || dpiY <= 0) {
        const bool fromFile = e.dpiX > 0 && e.dpiY > 0;
        dpiX = fromFile ? e.dpiX : 72;
        dpiY = fromFile ? e.dpiY : 72;
    }
    // An image shown turned a quarter has the stored height as its width.
    const bool quarter = e.orientation >= 5;
    // Size in points: 600 pixels at 150 dpi give 600 * 72 / 150 = 288.
    const double width = e.pixelWidth * 72.0 / dpiX, height = e.pixelHeight * 72.0 / dpiY;
    // An image XObject fills the unit square, whatever its pixel size, so that is the box to be
    // placed. For a quarter turn the sides swap: 600 x 300 points as stored are fitted as 300 x
    // 600.
    const PdfPlacement placement = pdfFit({0, 0, 1, 1}, quarter ? height : width, quarter ? width : height, fit, x, y);
    const std::string resource = m_document.addResource("/XObject", e.xobject, "Im");
    // The turn's cm stands right before Do, so it acts inside the unit square and the placement
    // then scales the image already turned.
    const PdfMatrix turn = orientationMatrix(e.orientation);
    const std::string draw = "/" + resource + " Do";
    pdfPlaceObject(m_document, placement, turn.isIdentity() ? draw : turn.operands() + " cm " + draw, fit.adjustPage, x,
                   y);
}

void PdfImages::close(int image)
{
    // Only the entry goes; the XObject belongs to the output, so pages that draw it keep it. An
    // unknown handle is ignored, unlike in fit.
    m_entries.erase(image);
}
