#pragma once

#include <vector>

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

// The main window's commands that the browser's file list carries out.
inline constexpr int NewFolder = 32800;
inline constexpr int DeleteFiles = 32802;
inline constexpr int RenameFile = 32804;
inline constexpr int ShellProperties = 32874;
inline constexpr int ShellCopy = 32876;
inline constexpr int FolderFilterOptions = 1092;
inline constexpr int MenuMoveUp = 1094;
inline constexpr int MenuMoveDown = 1096;
inline constexpr int MenuRemove = 1098;
inline constexpr int ListMoveUp = 2024;
inline constexpr int ListMoveDown = 2025;
inline constexpr int ListRemove = 2026;
// Ctrl+F in the file list: "Search PDF (Find in Current Folder)".
inline constexpr int SearchPdfInFolder = 32789;
// The view commands, in the order of the file list's view modes.
inline constexpr int ViewTiles = 32824;
inline constexpr int ViewSmallIcons = 32826;
inline constexpr int ViewList = 32828;
inline constexpr int ViewDetails = 32830;
inline constexpr int kViewCommands[] = {ViewTiles, ViewSmallIcons, ViewList, ViewDetails};
// The file list's view codes, as the profile keeps them and the menus tick
// them: one per view mode, in the same order.
inline constexpr int ViewCodeTiles = 32816;
inline constexpr int ViewCodeSmallIcons = 32818;
inline constexpr int ViewCodeList = 32820;
inline constexpr int ViewCodeDetails = 32822;
inline constexpr int kViewCodes[] = {ViewCodeTiles, ViewCodeSmallIcons, ViewCodeList, ViewCodeDetails};

// Every sort command once, with the text its menus show, in the order of
// the drag-and-drop list's columns.
struct SortCommandName {
    int Command;
    const char* Text;
};
inline constexpr SortCommandName kSortCommands[] = {{SortByName, "&Name"},
                                                    {SortBySize, "&Size"},
                                                    {SortByType, "&Type"},
                                                    {SortByModified, "&Modified time"},
                                                    {SortByRotation, "&Rotation degree"},
                                                    {SortByLocation, "&File location"},
                                                    {SortByPages, "PDF &pages"},
                                                    {SortBySecurity, "PDF &security status"},
                                                    {SortByTitle, "PDF &title"},
                                                    {SortByAuthor, "PDF &author"},
                                                    {SortBySubject, "PDF &subject"},
                                                    {SortByKeywords, "PDF &keywords"}};

// The sort commands of the browser's file list, in the order of its
// columns: all but the location, which it has no column for.
inline std::vector<SortCommandName> FolderSortCommands()
{
    std::vector<SortCommandName> commands;
    for (const SortCommandName& sort : kSortCommands) {
        if (sort.Command != SortByLocation)
            commands.push_back(sort);
    }
    return commands;
}
// Menu layout markers, not commands.
inline constexpr int Separator = 0;
inline constexpr int SortMenu = -1;
inline constexpr int RotationMenu = -2;
} // namespace ListCmd
