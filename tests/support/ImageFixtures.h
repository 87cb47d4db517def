#pragma once

// Image and PDF inputs made at test time.

#include <QColor>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace ImageFixtures {

// A deterministic, colourful pattern (bands, a diagonal and a corner mark
// so orientation is visible); different seeds give different images.
QImage pattern(int width, int height, int seed = 0);

// Writes `image` with Qt's writer for `format` ("PNG", "BMP", "GIF",
// "JPEG"); returns false on failure. `quality` applies to JPEG.
bool writeImage(const QString& path, const QImage& image, const char* format, int quality = 90);

// Writes a TIFF with one page per image through libtiff.
// `compression` is a libtiff COMPRESSION_* value (NONE, LZW, ADOBE_DEFLATE,
// PACKBITS, JPEG); pages are RGB, 8 bits a sample.
bool writeTiff(const QString& path, const QList<QImage>& pages, int compression, int dpi = 72);

// Writes a PDF with Qt's PDF writer: one page per size (in points), each
// page showing `label` + its number in large text on a coloured ground.
bool writePdf(const QString& path, const QList<QSizeF>& pageSizes, const QString& label = QStringLiteral("Page"));

// A PDF file of four 300 x 400 pages, written object by object, with what
// copying a page must keep: page 1 inherits its media box and resources
// and has two content streams; page 2 is turned (/Rotate 90) and cropped;
// page 3 has a media box away from the origin and a crop box inside it;
// page 4 is turned the other way (-90) and has a printable stamp (green).
// All four share one image and one font; pages 2 to 4 share one content
// stream. Each page shows which way up it is (a dark bar at the bottom, a
// red block at the upper left).
QByteArray variedPdf();

// Encrypts `input` into `output` with the qpdf tool.
// keyBits: 40 (RC4), 128 (RC4, or AES with aes=true), 256 (AES).
// `restrictions` are qpdf's permission flags ("--modify=none", or
// "--modify=n" at 40 bits).
bool encryptPdf(const QString& input, const QString& output, const QString& userPassword, const QString& ownerPassword,
                int keyBits, bool aes, const QStringList& restrictions = {});

} // namespace ImageFixtures
