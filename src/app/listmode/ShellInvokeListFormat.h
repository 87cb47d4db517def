#pragma once

#include <string>
#include <string_view>

// The list file that the file-manager menus hand the program. Every line
// ends with CR LF. Three tag lines, each followed by its value line, may
// stand in any order; then the files tag and one line per selected name,
// relative to the current folder.
//
// A file that begins with the version line kVersion2 holds any byte
// string: in its values and names a backslash, CR, LF, other control
// bytes, bytes that are not UTF-8 and a leading "<" are written as "\\",
// "\r", "\n" and "\xHH", so no name can end a line or read as a tag. A
// file without it is of the first version: bytes as they stand, names
// ended by CR LF, all tags within the first chunk.
namespace ShellInvokeListFormat {

inline constexpr char kVersion2[] = "<Velmora List 2>";
inline constexpr char kBuildingModeTag[] = "<Building Mode>";
inline constexpr char kCurrentFolderTag[] = "<Current Folder>";
inline constexpr char kDestinationTag[] = "<Destination PDF File>";
inline constexpr char kSelectedFilesTag[] = "<Current Selected Files>";
inline constexpr char kLineEnd[] = "\r\n";

// First-version files: the tags must lie within the first chunk.
inline constexpr int kChunkSize = 102400;
inline constexpr int kBufferSize = 102464;

// The most a list file may hold; what lies beyond is not read.
inline constexpr long long kMaxFileSize = 256LL << 20;

inline constexpr char kOneToOneValue[] = "One to One";
inline constexpr char kAllToOneValue[] = "All to One";

// A value or name of a second-version file, and back. Plain C++:
// velmora-list, which writes the file, links no Qt.
std::string EscapeLine(std::string_view bytes);
std::string UnescapeLine(std::string_view line);

} // namespace ShellInvokeListFormat
