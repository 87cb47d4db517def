#pragma once

#include <QString>

#include <array>
#include <cstddef>
#include <string_view>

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

// One type a build accepts. Extensions are written as a dot, the
// extension and one blank (".jpg .jpeg "); a file's extension key is built
// the same way (".JPG "), and a key belongs to a list when it occurs in
// it, compared without regard to case.
struct SourceTypeEntry {
    SourceFileType Type;
    const char* Extensions;
    const char* ImageTypeName; // the PDF layer's image type; "auto" for PDF
    const char* MimeType;
};

// Every type a build accepts, in the order the file lists, the type filter
// and the file-manager menus name them and a file's type is looked up.
// The texts the windows show for these types are written where they are
// shown.
inline constexpr std::array<SourceTypeEntry, 7> kSourceTypes{{
    {SourceTypeJpeg, ".jpg .jpeg ", "jpeg", "image/jpeg"},
    {SourceTypeJpeg2000, ".jp2 .jpf ", "jpeg2000", "image/jp2"},
    {SourceTypeTiff, ".tif .tiff ", "tiff", "image/tiff"},
    {SourceTypeBmp, ".bmp ", "bmp", "image/bmp"},
    {SourceTypePng, ".png ", "png", "image/png"},
    {SourceTypeGif, ".gif ", "gif", "image/gif"},
    {SourceTypePdf, ".pdf ", "auto", "application/pdf"},
}};

namespace SourceTypesDetail {
constexpr std::size_t allTypesLength()
{
    std::size_t length = 0;
    for (const SourceTypeEntry& entry : kSourceTypes)
        length += std::string_view(entry.Extensions).size();
    return length;
}

constexpr std::array<char, allTypesLength() + 1> joinAllTypes()
{
    std::array<char, allTypesLength() + 1> text{};
    std::size_t at = 0;
    for (const SourceTypeEntry& entry : kSourceTypes) {
        for (char c : std::string_view(entry.Extensions))
            text[at++] = c;
    }
    return text;
}

inline constexpr auto kAllTypesText = joinAllTypes();
} // namespace SourceTypesDetail

static_assert(kSourceTypes.back().Type == SourceTypePdf);

// Extension lists in the form above.
namespace ExtensionLists {
inline constexpr const char* kPdf = kSourceTypes.back().Extensions;
// Every type a build accepts, in the order of the table.
inline constexpr const char* kAllTypes = SourceTypesDetail::kAllTypesText.data();
} // namespace ExtensionLists
