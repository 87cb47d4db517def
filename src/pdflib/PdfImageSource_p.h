#pragma once

// What an image reader tells about one image: its geometry and colour, and
// how its data reaches the PDF when the document is written. Readers read
// only what they must at load time (a header, or a validating decode) and
// hand over functions that produce the stream data later, so that memory
// stays flat however many images a document holds.

#include <qpdf/Pipeline.hh>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QImage;
struct PdfFilePieces;

struct PdfImageSource {
    int width = 0;
    int height = 0;
    int bitsPerComponent = 8;
    // "/DeviceGray", "/DeviceRGB", "/DeviceCMYK", "/Indexed" (base RGB with
    // `palette`), or "" to let the data say (JPEG 2000).
    std::string colorSpace;
    int components = 0; // of the colour space (1, 3 or 4; 1 for Indexed)
    std::string palette; // RGB triples for /Indexed
    std::string iccProfile; // embedded when non-empty and honoured
    std::vector<double> decode; // /Decode, empty for the default
    bool imageMask = false; // a 1-bit stencil mask (/ImageMask true)
    std::vector<int> colorKey; // /Mask [min max ...], empty for none
    double dpiX = 0; // 0: the file gives none
    double dpiY = 0;
    // How the stored image is turned to be shown, as TIFF and EXIF number it:
    // 1 as stored, 2 mirrored, 3 half a turn, 4 flipped, 5 transposed, 6 a
    // quarter turn clockwise, 7 transversed, 8 a quarter turn anticlockwise.
    // Applied when the image is placed, so its data stays as the file has it.
    int orientation = 1;

    // Stream data as the PDF holds it, with its filter ("" for raw samples,
    // which the writer compresses) and decode parameters (name/value pairs,
    // numbers and booleans as PDF tokens).
    std::string filter;
    std::vector<std::pair<std::string, std::string>> decodeParms;
    std::function<void(Pipeline*)> data;
    // Instead of `data`, for data embedded as the file holds it (with its
    // filter): the pieces of the file, copied into the output as they
    // stand; or the bytes when the load read them already (see
    // PdfImageRequest::keepRead), written as soon as the image is loaded.
    std::shared_ptr<const PdfFilePieces> filePieces;

    // A soft mask (/SMask, DeviceGray) or a stencil mask (/Mask), or none.
    std::unique_ptr<PdfImageSource> softMask;
    std::unique_ptr<PdfImageSource> stencilMask;
};

// Options of a load that readers honour.
struct PdfImageRequest {
    std::string path; // UTF-8
    int page = 1; // 1-based, TIFF only
    int compatibility = 16; // soft masks need 14 or more
    // The document writes an image as soon as it is loaded when the load
    // read its data already: a reader may keep what it read for the write
    // (PdfFilePieces::bytes) rather than read it again then.
    bool keepRead = false;
};

// Readers, one per format. Each throws PdfLibError with the file's name:
// PdfErrImageUnknown when the content is not of its format, PdfErrImageDamaged
// for a damaged or truncated file, PdfErrImageUnsupported for a variant
// PDF cannot hold, PdfErrCannotOpenInput when the file cannot be read.
PdfImageSource pdfReadJpeg(const PdfImageRequest& request);
PdfImageSource pdfReadJpeg2000(const PdfImageRequest& request);
PdfImageSource pdfReadPng(const PdfImageRequest& request);
PdfImageSource pdfReadTiff(const PdfImageRequest& request);
// Closes the TIFF file that pdfReadTiff and its data functions keep open on
// this thread for the next page; called when a document's images go.
void pdfReleaseTiff();
// BMP, GIF and PNG variants, decoded (BMP by our own reader, GIF by Qt's,
// PNG by libpng); `format` is "bmp", "gif" or "png".
PdfImageSource pdfReadQtImage(const PdfImageRequest& request, const char* format);

// A PNG file decoded by libpng: an Indexed8 image with the palette's alpha
// for palette images, else RGBA8888. A null image, with `error` saying why,
// when the file cannot be decoded.
QImage pdfDecodePng(const std::string& path, std::string& error);

// A BMP file decoded by our own reader: Indexed8 for palette images, else
// ARGB32. Throws PdfLibError (damaged, unsupported, unknown, unreadable).
QImage pdfDecodeBmp(const std::string& path);

// The mask of an image with transparency: a soft mask (8-bit DeviceGray)
// when `soft`, else a stencil mask (1 bit, a set bit masks the pixel out),
// `width` x `height`, whose rows `data` produces.
std::unique_ptr<PdfImageSource> pdfMaskSource(int width, int height, bool soft, std::function<void(Pipeline*)> data);

// Throws PdfErrImageUnsupported ("too large") when an image of `width` x
// `height` pixels is above PdfLimits::ImagePixels; `kind` names the format
// ("TIFF file"), `page` the 1-based page (0 for none).
void pdfRequirePixelBudget(const std::string& kind, const std::string& path, long long width, long long height,
                           int page = 0);

// The format of a file by its first bytes: "jpeg", "jpeg2000", "png",
// "gif", "bmp", "tiff", or "" when none of these.
std::string pdfSniffImageType(const std::string& path);
