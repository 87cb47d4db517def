#pragma once

#include "filelists/ListCommandIds.h"

// Command identifiers of the main window's menus, toolbars, drop-down menus
// and notification-area menu. A toolbar button's identifier is also the
// string-table entry of its status text and label ("Status\nLabel").
// Commands the window passes on to a list are the list's own (ListCmd).
namespace Cmd {

// File
inline constexpr int UpOneFolder = 1090;
inline constexpr int UpOneLevel = 1008;
inline constexpr int Open = ListCmd::OpenFile;
inline constexpr int SelectAll = ListCmd::SelectAll;
inline constexpr int Refresh = ListCmd::Restore; // F5
inline constexpr int MenuMoveUp = ListCmd::MenuMoveUp;
inline constexpr int MenuMoveDown = ListCmd::MenuMoveDown;
inline constexpr int MenuRemove = ListCmd::MenuRemove;
inline constexpr int MoveUp = 1034;
inline constexpr int MoveDown = 1036;
inline constexpr int Remove = 1038;
inline constexpr int ListMoveUp = ListCmd::ListMoveUp;
inline constexpr int ListMoveDown = ListCmd::ListMoveDown;
inline constexpr int ListRemove = ListCmd::ListRemove;
inline constexpr int ListApplyFilter = 2027;
inline constexpr int DeleteFiles = ListCmd::DeleteFiles;
inline constexpr int RenameFile = ListCmd::RenameFile;
inline constexpr int SortByName = ListCmd::SortByName;
inline constexpr int SortBySize = ListCmd::SortBySize;
inline constexpr int SortByType = ListCmd::SortByType;
inline constexpr int SortByModified = ListCmd::SortByModified;
inline constexpr int SortByRotation = ListCmd::SortByRotation;
inline constexpr int SortByPages = ListCmd::SortByPages;
inline constexpr int SortBySecurity = ListCmd::SortBySecurity;
inline constexpr int SortByTitle = ListCmd::SortByTitle;
inline constexpr int SortByAuthor = ListCmd::SortByAuthor;
inline constexpr int SortBySubject = ListCmd::SortBySubject;
inline constexpr int SortByKeywords = ListCmd::SortByKeywords;
inline constexpr int FilterOptions = ListCmd::FolderFilterOptions;
inline constexpr int Exit = 57665;

// Toolbar buttons of the folder and Go toolbars
inline constexpr int ShowFolders = 1010;
inline constexpr int Views = 1012;
inline constexpr int Sort = 1014;
inline constexpr int Filter = 1016;
inline constexpr int RefreshButton = 1018;
inline constexpr int ShowPDFOnly = 1928;
inline constexpr int Go = 1060;
// The Go button's drive menu: one command per volume. The range lies
// clear of the toolbar's 3030 and 3032 and of the tools' 3130 to 3138.
inline constexpr int FirstDrive = 40000;
inline constexpr int LastDrive = FirstDrive + 127;

// Views
inline constexpr int ViewTiles = ListCmd::ViewTiles;
inline constexpr int ViewSmallIcons = ListCmd::ViewSmallIcons;
inline constexpr int ViewList = ListCmd::ViewList;
inline constexpr int ViewDetails = ListCmd::ViewDetails;

// Build
inline constexpr int BuildAll = 1110;
inline constexpr int BuildSelected = 1112;
inline constexpr int BuildButton = 1042;
inline constexpr int ChooseAllFiles = ListCmd::BuildAll;
inline constexpr int ChooseSelectedFiles = ListCmd::BuildSelected;
inline constexpr int RecursiveBuilding = 33786;

// Options
inline constexpr int SettingsMenu = ListCmd::PdfSettings;
inline constexpr int Settings = 1044;
inline constexpr int LoadSettingsMenu = 1116;
inline constexpr int LoadSettings = 3030;
inline constexpr int SaveSettingsMenu = 1118;
inline constexpr int SaveSettings = 3032;
inline constexpr int EnableFileManagerMenu = 33788;
inline constexpr int DisableFileManagerMenu = 33790;

// View layout
inline constexpr int FullMode = 1220;
inline constexpr int BrowserOnly = 1208;
inline constexpr int ListOnly = 1218;
inline constexpr int ShowFoldersTree = 1108;
inline constexpr int StatusBar = 59393;
inline constexpr int ToggleBottomRow = 1210;
inline constexpr int ToggleTopRow = 1212;
inline constexpr int ApplyRowLayout = 1214;
inline constexpr int ShowAllPanes = 1216;

// Help
inline constexpr int HelpButton = 1046;
inline constexpr int HelpContents = 1100;
inline constexpr int OnlineHelp = 1300;
inline constexpr int HomePage = 1104;
inline constexpr int About = 57664;
inline constexpr int SearchPdf = 1918;
inline constexpr int SearchPdfInFolder = ListCmd::SearchPdfInFolder;

// Notification-area menu
inline constexpr int TrayMinimise = 22885;
inline constexpr int TrayRestore = 22884;
inline constexpr int TrayAbout = 22887;
inline constexpr int TrayExit = 22886;

// PDF tools pages
inline constexpr int ToolsMerger = 3130;
inline constexpr int ToolsSplitter = 3132;
inline constexpr int ToolsPageExtractor = 3134;
inline constexpr int ToolsPageRemover = 3135;
inline constexpr int ToolsDocInfoFinder = 3138;

// Passed on to the file list, which shows the selection's properties or
// copies it to the clipboard; nothing in the main window sends them.
inline constexpr int ShellProperties = ListCmd::ShellProperties;
inline constexpr int ShellCopy = ListCmd::ShellCopy;

// The customisable toolbar's own commands beside "&Customize...": its
// text and icon options. Every bar shows their labels.
inline constexpr int TextOptions = 32870;
inline constexpr int IconOptions = 32872;

} // namespace Cmd
