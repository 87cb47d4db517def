#pragma once

// Image files the PDF layer's tests write with the codec libraries where Qt
// has no writer (JPEG 2000, GIF, CMYK JPEG).

#include <QImage>
#include <QRect>
#include <QString>

namespace PdfTestImages {

// Lossless JPEG 2000 of `image` (RGB, or grey when `gray`); `jp2` chooses the
// JP2 file format, else a bare codestream.
bool writeJpeg2000(const QString& path, const QImage& image, bool jp2 = true, bool gray = false);

// A GIF of an indexed image (at most 256 colours); `transparentIndex` -1 for none.
bool writeGif(const QString& path, const QImage& indexed, int transparentIndex = -1);

// A CMYK JPEG written as Adobe applications write it (inverted samples,
// APP14 "Adobe" marker), every pixel `c m y k` (0 to 255, 255 = full ink).
bool writeCmykJpeg(const QString& path, int width, int height, int c, int m, int y, int k);

// A one-page bilevel TIFF of `image` (pixels darker than middle grey are
// black), min-is-white, one strip, with a libtiff COMPRESSION_* value.
bool writeBilevelTiff(const QString& path, const QImage& image, int compression);

// Bounding box of the pixels of `image` that are not white (each channel
// above 250); a null rectangle when there are none.
QRect inkBox(const QImage& image);

} // namespace PdfTestImages
