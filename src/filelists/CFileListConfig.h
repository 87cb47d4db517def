#pragma once

#include "engine/sources/DragDropFileItem.h"
#include "filelists/CFileTypeFilter.h"
#include "filelists/FileListColumn.h"
#include "filelists/ListCommandIds.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <vector>

// The sort state one kind of list shares: a direction per column (-1 none,
// 1 ascending, 0 descending), all -1 at start and never stored, and the
// last answer of its name search. Each kind of list owns one for the run.
struct FileListSortState {
    std::vector<int> Directions;
    int LastFindAnswer = 0;

    explicit FileListSortState(int columns = 0)
        : Directions(size_t(columns), -1)
    {
    }
    // The column with a direction, or -1.
    int ActiveColumn() const;
    void Reset();
};

// One column of a list: which field it shows, its title, width and
// alignment. `Text` and `Less` replace the field's text and ordering
// where a list shows a field its own way (the finder's folder paths).
struct FileListColumnLayout {
    FileListColumn Column = FileListColumn::Name;
    QString Title;
    int Width = 100;
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;
    std::function<QString(const DragDropFileItem&)> Text;
    std::function<bool(const DragDropFileItem&, const DragDropFileItem&, bool ascending)> Less;
};

// A "Sort by" command: the column it clicks, and its menu text when the
// "Sort by" submenu offers it.
struct FileListSortCommand {
    int Command = 0;
    int Column = 0;
    QString MenuText; // empty: handled, but not in the menu
};

// What one copy of the drag-and-drop list design is: every difference
// between the collecting list, the search results and the tools' lists is
// a value here, never code of its own.
struct CFileListConfig {
    enum class Drops {
        Ignore, // nothing dropped is taken
        FilesAndFolders, // a file adds itself, a folder the files directly in it
        FolderEntries // a folder adds itself once; files are ignored
    };
    // What a command of the menu or a key does, beyond the list itself.
    enum class FilterDialogResult {
        UseChoice, // the dialog's choice becomes the filter
        PdfOnly // the list keeps showing PDF files only
    };

    QString Name; // the widget's object name
    std::vector<FileListColumnLayout> Columns;
    FileListSortState* SortState = nullptr; // the kind's shared state, sized to Columns
    std::vector<FileListSortCommand> SortCommands;
    std::vector<int> Menu; // the context menu: commands, separators, submenus
    std::map<int, QString> MenuTexts; // items this copy words its own way
    std::set<int> Handled; // commands the list carries out; others do nothing
    Drops AcceptedDrops = Drops::FilesAndFolders;
    bool DragsOut = true;
    CFileTypeFilter InitialFilter;
    FilterDialogResult FilterResult = FilterDialogResult::UseChoice;
    // Clicks, right clicks and key releases make it the main window's source.
    bool ActivatesSource = false;
    // Restore and the filter dialog need records the list stores itself;
    // a list that only shows copies it was handed never offers them.
    bool OwnsRecords = true;
    bool FlatFrame = false;
    QStringList AddFilesFilters; // Qt name filters of Add files
    QString AddFolderTitle;

    bool Handles(int command) const { return Handled.count(command) != 0; }
    int ColumnOfSortCommand(int command) const;
    // Sorts by `commands`, the first at column 0 and so on, and handles
    // them; `texts` offers them in the "Sort by" submenu with their texts
    // of ListCmd::kSortCommands.
    void SetSortCommands(std::initializer_list<int> commands, bool texts);

    // The collecting list of the main window's lower pane.
    static CFileListConfig DragDropFileList();
    // The result list of "Search PDF (Find in Current Folder)".
    static CFileListConfig DocInfoFinderResults();
    // A source list of the PDF tools: the ten PDF columns, PDF files only,
    // drops of files and folders, Build commands for the tool's page.
    // `sortState` is the list kind's own, sized 10.
    static CFileListConfig PdfToolList(const QString& name, FileListSortState& sortState);
    // The ten PDF columns the search results and the PDF tools' lists show.
    static std::vector<FileListColumnLayout> PdfFamilyColumns();
    // Add files of the PDF lists.
    static QStringList PdfFilesFilter();
};
