/*
 * Builds the configurations that turn one list view into different lists: columns, sort commands,
 * menu, handled commands, drops and file filters. Each builder fills a fresh CFileListConfig and
 * points it at a sort state living outside it. Column numbers tie the parts together, since sort
 * commands name a column by its position in Columns, so a reordering there has to be carried into
 * the sort tables. Sort commands are copied into Handled after both lists are in place.
 */
#include "filelists/CFileListConfig.h"

#include <algorithm>
#include <iterator>
#include <map>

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
    // One state for the whole run, shared by each configuration DragDropFileList() returns; 12
    // equals the number of its columns.
    static FileListSortState state(12);
    return state;
}

FileListSortState& finderSortState()
{
    // Kept apart from the state above so that sorting the finder's results leaves the other list's
    // state alone; 10 equals the number of PdfFamilyColumns().
    static FileListSortState state(10);
    return state;
}

// The PDF lists' column of each entry of ListCmd::kSortCommands (-1:
// none). Type and rotation, which they do not show, sort the security and
// pages columns and stay out of the menu.
constexpr int kPdfListSortColumns[] = {0, 2, 3, 4, 1, 5, 1, 3, -1, -1, -1, -1};
// The two tables are read with one index, so a sort command added to the other needs an entry
// here, -1 if the PDF lists have no column for it.
static_assert(std::size(kPdfListSortColumns) == std::size(ListCmd::kSortCommands));

bool inPdfListMenu(int command)
{
    return command != ListCmd::SortByType && command != ListCmd::SortByRotation;
}

// The PDF lists' sort commands in column order; `texts` false leaves them
// all out of the menu, `ownTexts` words some of them the list's own way.
std::vector<FileListSortCommand> pdfListSortCommands(bool texts, const std::map<int, QString>& ownTexts = {})
{
    std::vector<FileListSortCommand> commands;
    // The outer loop gives column order, and a column may get several commands: column 1 takes
    // entries 4 and 6, column 3 entries 2 and 7. Column numbers from 6 up find no entry, and an
    // entry of -1 fits no column, so eight commands result.
    for (int column = 0; column < int(std::size(kPdfListSortColumns)); ++column) {
        for (size_t i = 0; i < std::size(kPdfListSortColumns); ++i) {
            const ListCmd::SortCommandName& sort = ListCmd::kSortCommands[i];
            if (kPdfListSortColumns[i] != column)
                continue;
            const auto own = ownTexts.find(sort.Command);
            const QString text = own != ownTexts.end() ? own->second : QString::fromUtf8(sort.Text);
            // An empty text keeps the command and its column, so ColumnOfSortCommand still finds
            // it.
            commands.push_back({sort.Command, column, texts && inPdfListMenu(sort.Command) ? text : QString()});
        }
    }
    return commands;
}

void handleSortCommands(CFileListConfig& config)
{
    // Adds to Handled, so a builder has to assign its own Handled list first; a later assignment
    // would wipe out what is inserted here.
    for (const FileListSortCommand& sort : config.SortCommands)
        config.Handled.insert(sort.Command);
}

} // namespace

int FileListSortState::ActiveColumn() const
{
    // A direction of -1 means unsorted, and the first other value wins: {-1, -1, 1} gives column
    // 2, and a list of nothing but -1 gives -1.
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

// The column is the command's place in the argument, so the third command sorts column 2. The name
// table supplies the texts, and each command has to be in it.
void CFileListConfig::SetSortCommands(std::initializer_list<int> commands, bool texts)
{
    SortCommands.clear();
    for (const int command : commands) {
        const auto sort = std::find_if(std::begin(ListCmd::kSortCommands), std::end(ListCmd::kSortCommands),
                                       [command](const ListCmd::SortCommandName& s) { return s.Command == command; });
        Q_ASSERT(sort != std::end(ListCmd::kSortCommands));
        SortCommands.push_back({command, int(SortCommands.size()), texts ? QString::fromUtf8(sort->Text) : QString()});
    }
    handleSortCommands(*this);
}

QStringList CFileListConfig::PdfFilesFilter()
{
    return {QStringLiteral("PDF files (*.pdf)")};
}

// kPdfListSortColumns refers to these positions, for example 1 for the pages and 3 for the
// security status; a move has to be matched there, and a new column also needs a larger sort
// state.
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
    // Here the column number is the position in ListCmd::kSortCommands, so that table and Columns
    // above must keep the same order and length.
    for (const SortCommandName& sort : kSortCommands)
        config.SortCommands.push_back({sort.Command, int(config.SortCommands.size()), QString::fromUtf8(sort.Text)});
    config.Menu = {AddFiles,        AddFolders,    Separator,   OpenFile,  OpenLocation, SelectAll,
                   InvertSelection, Separator,     PdfSettings, Separator, BuildAll,     BuildSelected,
                   Separator,       FilterOptions, Separator,   MoveUp,    MoveDown,     Remove,
                   Restore,         Separator,     Clear,       Separator, SortMenu,     RotationMenu};
    // The four rotations are listed one by one here, while Menu names just their submenu.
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
    // `false` blanks the texts, and Menu has no SortMenu entry, yet the commands stay handled.
    config.SortCommands = pdfListSortCommands(false);
    config.Menu = {OpenFile, OpenLocation, SelectAll, InvertSelection, Separator, MoveUp, MoveDown, Separator, Clear};
    // Remove and the four rotations are handled although the menu does not show them.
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
    // Stored as a pointer, so the caller's state has to outlive this configuration and its copies.
    // It needs room for the ten columns of PdfFamilyColumns().
    config.SortState = &sortState;
    // Rewords two commands; the other texts shown in the menu come from kSortCommands.
    config.SortCommands = pdfListSortCommands(
        true, {{SortByPages, QStringLiteral("&PDF pages")}, {SortBySecurity, QStringLiteral("S&ecurity status")}});
    config.Menu = {AddFiles, AddFolders, Separator, OpenFile, OpenLocation, SelectAll, InvertSelection, Separator,
                   MoveUp,   MoveDown,   Remove,    Restore,  Separator,    Clear,     Separator,       SortMenu};
    // FilterOptions, BuildAll and BuildSelected have no menu entry here but are handled.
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
