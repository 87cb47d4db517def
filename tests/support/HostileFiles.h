#pragma once

// Small files made to hurt a reader: each stands for a structure found in
// files from mail, scanners and shared folders that once crashed, hung or
// exhausted the PDF layer. Made at test time, a few kilobytes each (the
// content and filter bombs unfold to gigabytes when decoded).

#include <QByteArray>
#include <QString>

#include <string>
#include <vector>

namespace HostileFiles {

// A PDF file of `objects` (object i + 1 is objects[i], without "obj"/"endobj";
// a stream is "<< ... >>\nstream\n...\nendstream"), object 1 the catalogue.
QByteArray pdf(const std::vector<std::string>& objects);
// A stream object for pdf(): `dictionary`'s entries (may be empty), its
// /Length and `data`.
std::string stream(const std::string& dictionary, const QByteArray& data);

// A page tree that is a chain of `depth` /Pages nodes above one page.
QByteArray pageTreeChain(int depth);
// One page whose resources hold a chain of `length` indirect arrays.
QByteArray resourceChain(int length);
// One page whose resources point back at the page tree's root node.
QByteArray resourcesIntoPageTree();
// A page tree of `levels` levels whose nodes list the same child twice:
// 2^levels pages when duplicates are expanded, one page object in fact.
QByteArray duplicatedKids(int levels);
// One page with `streams` content streams, each the same stream that
// decodes (through two Flate filters) to `decodedMegabytes` MB of blanks.
QByteArray contentBomb(int streams, int decodedMegabytes);
// One page drawing an image whose data is behind `levels` Flate filters.
QByteArray nestedFilters(int levels);

// A TIFF file whose header claims `width` x `height` 16-bit grey pixels
// (read through the RGBA path) in one strip of a few bytes.
QByteArray tiffHeader(quint32 width, quint32 height);
// A PNG file whose header claims `width` x `height` RGBA pixels.
QByteArray pngHeader(quint32 width, quint32 height);
// A PNG bomb: 8-bit grey, `width` x `height` pixels, with about
// `compressedBytes` of real image data that inflates a thousand times over
// (the zeros of about a thousand times as many bytes; the data ends
// there, short of the size the header claims).
QByteArray pngBomb(quint32 width, quint32 height, qint64 compressedBytes);
// A baseline JPEG file whose frame header claims `width` x `height` RGB
// pixels, with a few bytes of scan data and its end marker.
QByteArray jpegHeader(quint16 width, quint16 height);
// A GIF file whose screen and image claim `width` x `height` pixels.
QByteArray gifHeader(quint16 width, quint16 height);
// A JPEG 2000 codestream of four components (RGB and alpha, decoded
// rather than copied) whose header claims `width` x `height` pixels.
QByteArray jpeg2000Header(quint32 width, quint32 height);
// A run-length BMP whose header claims width x height pixels, its data one
// end-of-image code.
QByteArray bmpRunLengthHeader(qint32 width, qint32 height);

// Data compressed with zlib (`times` times over); `size` bytes of `fill`
// when `data` is empty.
QByteArray zlibCompressed(qint64 size, char fill, int times);

// Writes `bytes` to `path`; false on failure.
bool write(const QString& path, const QByteArray& bytes);

} // namespace HostileFiles
