#pragma once

#include <QString>

// The class of a source, decided by its extension. The codes are the ones
// the job and its callers pass around.
enum SourceFileType {
    SourceTypeJpeg = 1264,
    SourceTypeJpeg2000 = 1269,
    SourceTypeBmp = 1274,
    SourceTypeGif = 1279,
    SourceTypePng = 1284,
    SourceTypeTiff = 1289,
    SourceTypePdf = 1290,
    SourceTypeOther = 1294,
};

// Extension lists: each extension written as a dot, the extension and one
// blank. A file's extension key is built the same way (".JPG "), and a key
// belongs to a list when it occurs in it, compared without regard to case.
namespace ExtensionLists {
inline constexpr const char* kJpeg = ".jpg .jpeg ";
inline constexpr const char* kJpeg2000 = ".jp2 .jpf ";
inline constexpr const char* kTiff = ".tif .tiff ";
inline constexpr const char* kBmp = ".bmp ";
inline constexpr const char* kPng = ".png ";
inline constexpr const char* kGif = ".gif ";
inline constexpr const char* kPdf = ".pdf ";
// Every type a build accepts, in the order the file lists show them.
inline constexpr const char* kAllTypes = ".jpg .jpeg .jp2 .jpf .tif .tiff .bmp .png .gif .pdf ";
} // namespace ExtensionLists
