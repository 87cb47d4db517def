#pragma once

// Image files the PDF layer's tests write with the codec libraries where Qt
// has no writer (JPEG 2000, GIF, CMYK JPEG).

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>

namespace PdfTestImages {

// Noise, which no codec shrinks much; `seed` makes other noise.
QImage noise(int width, int height, quint32 seed = 12345);

// Lossless JPEG 2000 of `image` (RGB, or grey when `gray`, with its alpha as
// a last component when `alpha`); `jp2` chooses the JP2 file format (an
// alpha channel named as opacity), else a bare codestream.
bool writeJpeg2000(const QString& path, const QImage& image, bool jp2 = true, bool gray = false, bool alpha = false);

// A GIF of an indexed image (at most 256 colours); `transparentIndex` -1 for
// none. The frame is placed at `at` on a logical screen of `screen` (the
// image's size when empty), which it may overreach.
bool writeGif(const QString& path, const QImage& indexed, int transparentIndex = -1, QSize screen = QSize(),
              QPoint at = QPoint());

// A CMYK JPEG written as Adobe applications write it (inverted samples,
// APP14 "Adobe" marker), every pixel `c m y k` (0 to 255, 255 = full ink).
bool writeCmykJpeg(const QString& path, int width, int height, int c, int m, int y, int k);

// A one-page bilevel TIFF of `image` (pixels darker than middle grey are
// black), min-is-white, one strip, with a libtiff COMPRESSION_* value.
bool writeBilevelTiff(const QString& path, const QImage& image, int compression);

// A PNG written with libpng: colour type (0 grey, 2 RGB, 3 palette, 4 grey
// with alpha, 6 RGB with alpha), bit depth, Adam7 interlacing, and for grey
// and RGB a transparent colour (tRNS) taken from the pixel at 0 0. The
// samples are those of `image` (alpha kept), at the depth asked.
struct PngVariant {
    int colorType = 2;
    int bitDepth = 8;
    bool interlaced = false;
    bool colourKey = false;
};
bool writePng(const QString& path, const QImage& image, const PngVariant& variant);

// A PNG file decoded by libpng's own reader, as 8-bit RGBA; null on failure.
QImage readPngWithLibpng(const QString& path);

// A BMP file of `picture` as a writer of the given kind makes it, and in
// `expected` the pixels it holds (quantised to its palette or bit fields).
// headerSize 12 is OS/2 1.x (3-byte palette entries, no colour count),
// 16 and 64 OS/2 2.x, 40 to 124 the Windows headers; `masks` (red, green,
// blue, alpha) apply with compression 3 (bit fields) and 6; `paletteSize`
// 0 means 1 << bits. Compression 1 and 2 write RLE8 and RLE4 data.
struct BmpVariant {
    int headerSize = 40;
    int bits = 24;
    int compression = 0;
    std::array<quint32, 4> masks{};
    int paletteSize = 0;
    bool topDown = false;
    int planes = 1;
};
QByteArray bmpFile(const QImage& picture, const BmpVariant& variant, QImage& expected);

// JPEG marker segments to splice into a JPEG file after its SOI marker (or
// after the first segment that follows it, to keep a JFIF segment first).
QByteArray exifSegment(int orientation, double xResolution = 0, double yResolution = 0, int unit = 2);
QByteArray photoshopResolutionSegment(double dpi);
QByteArray withSegments(const QByteArray& jpeg, const QByteArray& segments, bool afterFirst = false);

// `image` in black and white: black where its grey is below 128.
QImage thresholded(const QImage& image);

// What a file holds for a picture shown as `picture` after the TIFF or
// EXIF orientation `n` (1 to 8).
QImage storedForOrientation(const QImage& picture, int n);

// A one-page TIFF of `stored` as its rows are stored, with the Orientation
// tag `orientation` (1 to 8) and one of these layouts: "rgb" (8-bit, LZW),
// "palette" (at most 256 colours), "g4" (bilevel, CCITT G4, one strip),
// "g3" (CCITT G3 one-dimensional), "g3-2d" (G3 two-dimensional),
// "g4-strips" (strips of 8 rows), "g4-black" (black is 1), "g3-lsb" (bits
// filled from the least significant one),
// "rgba" (unassociated alpha), "rgba-associated" (premultiplied colours),
// "rgb-tiled" (8-bit, uncompressed, 16 x 16 tiles, the last ones partial),
// "grey16-tiled" (16-bit grey, uncompressed tiles), "greya" (8-bit grey and
// unassociated alpha, LZW), "greya16-tiled" (16-bit grey and alpha,
// uncompressed tiles), "rgb32" (32-bit whole numbers, LZW), "rgba-float32"
// or "grey-float16" (floats from 0 to 1, LZW), "cmyk16" (16-bit CMYK, LZW).
bool writeTiffImage(const QString& path, const QImage& stored, const char* layout, int orientation = 1);

// How a CIELab TIFF stores its samples: 8 bits (L 0 to 255 for 0 to 100,
// a and b signed bytes) or 16 bits (L 0 to 65535, a and b signed in 1/256,
// native byte order), in strips of 3 rows or in 16 x 16 tiles, the three
// samples side by side or in planes of their own (Deflate).
struct LabLayout {
    int bits = 8;
    bool planar = false;
    bool tiled = false;
};

// A TIFF of CIELab `samples`, `width` x `height`, three samples a pixel,
// row by row, stored as `layout` says.
bool writeLabTiff(const QString& path, int width, int height, const QByteArray& samples, const LabLayout& layout = {});

// Bounding box of the pixels of `image` that are not white (each channel
// above 250); a null rectangle when there are none.
QRect inkBox(const QImage& image);

} // namespace PdfTestImages
