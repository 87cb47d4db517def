#include "CFileListConfig.h"

#include <algorithm>

namespace {

constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

FileListColumnLayout column(FileListColumn field, const char* title, int width, Qt::Alignment alignment = kLeft)
{
    FileListColumnLayout layout;
    layout.Column = field;
    layout.Title = QString::fromLatin1(title);
    layout.Width = width;
    layout.Alignment = alignment;
    return layout;
}

FileListSortState& dragDropSortState()
{
    static FileListSortState state(12);
    return state;
}

FileListSortState& finderSortState()
{
    static FileListSortState state(10);
    return state;
}

void handleSortCommands(CFileListConfig& config)
{
    for (const FileListSortCommand& sort : config.SortCommands)
        config.Handled.insert(sort.Command);
}

} // namespace

int FileListSortState::ActiveColumn() const
{
    const auto found = std::find_if(Directions.begin(), Directions.end(), [](int d) { return d != -1; });
    return found == Directions.end() ? -1 : int(found - Directions.begin());
}

void FileListSortState::Reset()
{
    std::fill(Directions.begin(), Directions.end(), -1);
    LastFindAnswer = 0;
}

int CFileListConfig::ColumnOfSortCommand(int command) const
{
    for (const FileListSortCommand& sort : SortCommands) {
        if (sort.Command == command)
            return sort.Column;
    }
    return -1;
}

QStringList CFileListConfig::PdfFilesFilter()
{
    return {QStringLiteral("PDF files (*.pdf)")};
}

std::vector<FileListColumnLayout> CFileListConfig::PdfFamilyColumns()
{
    using C = FileListColumn;
    return {column(C::Name, "Name", 160),
            column(C::PdfPages, "PDF Pages", 95),
            column(C::Size, "Size", 80),
            column(C::PdfSecurity, "Security Status", 125),
            column(C::LastModified, "Last Modified", 130),
            column(C::Location, "Source File Location", 350),
            column(C::PdfTitle, "PDF Title", 125),
            column(C::PdfAuthor, "PDF Author", 125),
            column(C::PdfSubject, "PDF Subject", 125),
            column(C::PdfKeywords, "PDF Keywords", 125)};
}

CFileListConfig CFileListConfig::DragDropFileList()
{
    using C = FileListColumn;
    using namespace ListCmd;
    CFileListConfig config;
    config.Name = QStringLiteral("DragDropFileListCtrl");
    config.Columns = {column(C::Name, "Name", 300),
                      column(C::Size, "Size", 80, kRight),
                      column(C::Type, "Type", 180),
                      column(C::LastModified, "Last Modified", 130),
                      column(C::Rotation, "Rotation Degree", 150),
                      column(C::Location, "Source File Location", 350),
                      column(C::PdfPages, "PDF Pages", 95, kRight),
                      column(C::PdfSecurity, "PDF Security Status", 139),
                      column(C::PdfTitle, "PDF Title", 125),
                      column(C::PdfAuthor, "PDF Author", 125),
                      column(C::PdfSubject, "PDF Subject", 125),
                      column(C::PdfKeywords, "PDF Keywords", 125)};
    config.SortState = &dragDropSortState();
    config.SortCommands = {{SortByName, 0, QStringLiteral("&Name")},
                           {SortBySize, 1, QStringLiteral("&Size")},
                           {SortByType, 2, QStringLiteral("&Type")},
                           {SortByModified, 3, QStringLiteral("&Modified time")},
                           {SortByRotation, 4, QStringLiteral("&Rotation degree")},
                           {SortByLocation, 5, QStringLiteral("&File location")},
                           {SortByPages, 6, QStringLiteral("PDF &pages")},
                           {SortBySecurity, 7, QStringLiteral("PDF &security status")},
                           {SortByTitle, 8, QStringLiteral("PDF &title")},
                           {SortByAuthor, 9, QStringLiteral("PDF &author")},
                           {SortBySubject, 10, QStringLiteral("PDF &subject")},
                           {SortByKeywords, 11, QStringLiteral("PDF &keywords")}};
    config.Menu = {AddFiles,        AddFolders,    Separator,   OpenFile,  OpenLocation, SelectAll,
                   InvertSelection, Separator,     PdfSettings, Separator, BuildAll,     BuildSelected,
                   Separator,       FilterOptions, Separator,   MoveUp,    MoveDown,     Remove,
                   Restore,         Separator,     Clear,       Separator, SortMenu,     RotationMenu};
    config.Handled = {AddFiles, AddFolders,    OpenFile,      OpenLocation, SelectAll, InvertSelection, PdfSettings,
                      BuildAll, BuildSelected, FilterOptions, MoveUp,       MoveDown,  Remove,          Restore,
                      Clear,    Rotate0,       Rotate90,      Rotate180,    Rotate270};
    handleSortCommands(config);
    config.AcceptedDrops = Drops::FilesAndFolders;
    config.ActivatesSource = true;
    config.AddFilesFilters = {
        QStringLiteral("All supported files (*.pdf *.jpg *.jpeg *.jp2 *.jpf *.tif *.tiff *.bmp *.gif *.png)"),
        QStringLiteral("PDF files (*.pdf)"),
        QStringLiteral("Jpeg files (*.jpg *.jpeg)"),
        QStringLiteral("Jpeg2000 files (*.jp2 *.jpf)"),
        QStringLiteral("TIFF files (*.tif *.tiff)"),
        QStringLiteral("BMP files (*.bmp)"),
        QStringLiteral("GIF files (*.gif)"),
        QStringLiteral("PNG files (*.png)"),
        QStringLiteral("All files (*)")};
    config.AddFolderTitle = QStringLiteral("Add selected folder to drag&drop file list:");
    return config;
}

CFileListConfig CFileListConfig::DocInfoFinderResults()
{
    using namespace ListCmd;
    CFileListConfig config;
    config.Name = QStringLiteral("DocInfoFinderResultsCtrl");
    config.Columns = PdfFamilyColumns();
    config.SortState = &finderSortState();
    config.SortCommands = {{SortByName, 0, {}},     {SortByPages, 1, {}},   {SortBySize, 2, {}},
                           {SortBySecurity, 3, {}}, {SortByType, 3, {}},    {SortByModified, 4, {}},
                           {SortByRotation, 1, {}}, {SortByLocation, 5, {}}};
    config.Menu = {OpenFile, OpenLocation, SelectAll, InvertSelection, Separator, MoveUp, MoveDown, Separator, Clear};
    config.Handled = {OpenFile, OpenLocation, SelectAll, InvertSelection, MoveUp,    MoveDown,
                      Remove,   Clear,        Rotate0,   Rotate90,        Rotate180, Rotate270};
    handleSortCommands(config);
    config.AcceptedDrops = Drops::Ignore;
    config.InitialFilter.SetPdfOnly(true);
    config.FilterResult = FilterDialogResult::PdfOnly;
    config.OwnsRecords = false;
    config.FlatFrame = true;
    config.AddFilesFilters = PdfFilesFilter();
    config.AddFolderTitle = QStringLiteral("Select folder");
    return config;
}

CFileListConfig CFileListConfig::PdfToolList(const QString& name, FileListSortState& sortState)
{
    using namespace ListCmd;
    CFileListConfig config;
    config.Name = name;
    config.Columns = PdfFamilyColumns();
    config.SortState = &sortState;
    config.SortCommands = {{SortByName, 0, QStringLiteral("&Name")},
                           {SortByPages, 1, QStringLiteral("&PDF pages")},
                           {SortBySize, 2, QStringLiteral("&Size")},
                           {SortBySecurity, 3, QStringLiteral("S&ecurity status")},
                           {SortByModified, 4, QStringLiteral("&Modified time")},
                           {SortByLocation, 5, QStringLiteral("&File location")},
                           {SortByType, 3, {}},
                           {SortByRotation, 1, {}}};
    config.Menu = {AddFiles, AddFolders, Separator, OpenFile, OpenLocation, SelectAll, InvertSelection, Separator,
                   MoveUp,   MoveDown,   Remove,    Restore,  Separator,    Clear,     Separator,       SortMenu};
    config.Handled = {AddFiles, AddFolders, OpenFile, OpenLocation, SelectAll,     InvertSelection, MoveUp,
                      MoveDown, Remove,     Restore,  Clear,        FilterOptions, BuildAll,        BuildSelected};
    handleSortCommands(config);
    config.AcceptedDrops = Drops::FilesAndFolders;
    config.InitialFilter.SetPdfOnly(true);
    config.FilterResult = FilterDialogResult::PdfOnly;
    config.AddFilesFilters = PdfFilesFilter();
    config.AddFolderTitle = QStringLiteral("Select folder");
    return config;
}
