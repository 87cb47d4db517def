#pragma once

// Commands of the drag-and-drop lists' menus and keys. The main window's
// commands that it passes on to a list (CommandIds.h) and the tools' list
// buttons (IToolSourceList) are these same numbers, named here once.
namespace ListCmd {
inline constexpr int AddFiles = 1266;
inline constexpr int AddFolders = 1268;
inline constexpr int OpenFile = 1122;
inline constexpr int OpenLocation = 1270;
inline constexpr int SelectAll = 32784;
inline constexpr int InvertSelection = 1239;
inline constexpr int PdfSettings = 1114;
inline constexpr int BuildAll = 32786;
inline constexpr int BuildSelected = 32788;
inline constexpr int FilterOptions = 1272;
inline constexpr int MoveUp = 1262;
inline constexpr int MoveDown = 1264;
inline constexpr int Remove = 1258;
inline constexpr int Restore = 32785;
inline constexpr int Clear = 1259;
inline constexpr int SortByName = 32806;
inline constexpr int SortBySize = 32808;
inline constexpr int SortByType = 32810;
inline constexpr int SortByModified = 32812;
inline constexpr int SortByRotation = 32814;
inline constexpr int SortByLocation = 1260;
inline constexpr int SortByPages = 32813;
inline constexpr int SortBySecurity = 32815;
inline constexpr int SortByTitle = 32915;
inline constexpr int SortByAuthor = 32918;
inline constexpr int SortBySubject = 32921;
inline constexpr int SortByKeywords = 32925;
inline constexpr int Rotate0 = 32792;
inline constexpr int Rotate90 = 32794;
inline constexpr int Rotate180 = 32796;
inline constexpr int Rotate270 = 32798;
// Menu layout markers, not commands.
inline constexpr int Separator = 0;
inline constexpr int SortMenu = -1;
inline constexpr int RotationMenu = -2;
} // namespace ListCmd
