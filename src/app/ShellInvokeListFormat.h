#pragma once

// The list file that the file-manager menus hand the program: text in the
// locale's encoding, every line ended by CR LF. Three tag lines, each
// followed by its value line, may stand in any order; then the files tag
// and one line per selected name, relative to the current folder.
namespace ShellInvokeListFormat {

inline constexpr char kBuildingModeTag[] = "<Building Mode>";
inline constexpr char kCurrentFolderTag[] = "<Current Folder>";
inline constexpr char kDestinationTag[] = "<Destination PDF File>";
inline constexpr char kSelectedFilesTag[] = "<Current Selected Files>";
inline constexpr char kLineEnd[] = "\r\n";

// The file is read in chunks that end after a line feed; the tags must
// lie within the first chunk.
inline constexpr int kChunkSize = 102400;
inline constexpr int kBufferSize = 102464;

inline constexpr char kOneToOneValue[] = "One to One";
inline constexpr char kAllToOneValue[] = "All to One";

} // namespace ShellInvokeListFormat
