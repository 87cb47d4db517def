/*
 * Configures a file list for folders, with a path column and a time column, and adds to and reads
 * from its model. Configuration fills one CFileListConfig that the constructor hands to the base
 * view; the columns carry the functions that give their text and order. Both columns sort through
 * folderOrder with key and tie swapped.
 */
#include "tools/CDragDropFileListViewForPDFDocInfoFinderAdvancedFindInFolderList.h"

#include "filelists/CFileListCells.h"
#include "filelists/CFileListModel.h"
#include "filelists/CFileRecordStore.h"
#include "platform/CVolumeService.h"

#include <QDir>

namespace {

FileListSortState& folderListSortState()
{
    // One state shared by the lists built from this configuration. Being static, it outlives them,
    // so the pointer kept in the config stays valid.
    static FileListSortState state(2);
    return state;
}

// True when the path is itself the root of its volume. Cleaning drops a trailing slash, so
// "/media/usb/" compares as "/media/usb".
bool isDriveRoot(const QString& path)
{
    // From the mount table: a volume that does not answer never holds the sort.
    return CVolumeService::MountRootOf(QDir::cleanPath(path)) == QDir::cleanPath(path);
}

// Folders before files; then the key in the column's direction, ties by the
// other key ascending whatever the direction.
template <typename Key, typename Tie>
bool folderOrder(const DragDropFileItem& a, const DragDropFileItem& b, bool ascending, Key key, Tie tie)
{
    const bool aFolder = a.Attributes & 0x10, bFolder = b.Attributes & 0x10;
    if (aFolder != bFolder)
        return aFolder;
    // Descending swaps the operands: of two folders changed at 10:00 and 12:00, the 12:00 one
    // comes first. Two of 12:00 fall through to the tie, which is not reversed.
    if (key(a) != key(b))
        return ascending ? key(a) < key(b) : key(b) < key(a);
    // Items equal in both keys give false either way round, as a sort's comparison must.
    return tie(a) < tie(b);
}

QDateTime timeOf(const DragDropFileItem& item)
{
    return item.LastWriteTime;
}

QString pathOf(const DragDropFileItem& item)
{
    return item.FullPath;
}

} // namespace

// Runs before the base view is constructed, so it has to stay static and use no members.
CFileListConfig CDragDropFileListViewForPDFDocInfoFinderAdvancedFindInFolderList::Configuration()
{
    using namespace ListCmd;
    CFileListConfig config;
    config.Name = QStringLiteral("DocInfoFinderFolderListCtrl");
    FileListColumnLayout name;
    name.Column = FileListColumn::Name;
    name.Title = QStringLiteral("Name");
    name.Width = 300;
    name.Text = pathOf;
    // QString's < compares code units, so "/B" comes before "/a" when ascending.
    name.Less = [](const DragDropFileItem& a, const DragDropFileItem& b, bool ascending) {
        return folderOrder(a, b, ascending, pathOf, timeOf);
    };
    FileListColumnLayout modified;
    modified.Column = FileListColumn::LastModified;
    modified.Title = QStringLiteral("Last Modified");
    modified.Width = 160;
    modified.Text = [](const DragDropFileItem& item) {
        // A drive root's time is only hidden: the order below still uses its LastWriteTime.
        return isDriveRoot(item.FullPath) ? QString() : CFileListCells::ModifiedText(item.LastWriteTime);
    };
    modified.Less = [](const DragDropFileItem& a, const DragDropFileItem& b, bool ascending) {
        return folderOrder(a, b, ascending, timeOf, pathOf);
    };
    config.Columns = {name, modified};
    config.SortState = &folderListSortState();
    config.Menu = {AddFolders, Separator, OpenFile, SelectAll, InvertSelection, Separator,
                   MoveUp,     MoveDown,  Remove,   Restore,   Separator,       Clear};
    config.MenuTexts = {{OpenFile, QStringLiteral("&Open")}, {Restore, QStringLiteral("R&estore folder list\tF5")}};
    // FilterOptions is handled here although the menu above has no entry for it.
    config.Handled = {AddFolders, OpenFile, SelectAll, InvertSelection, MoveUp,
                      MoveDown,   Remove,   Restore,   Clear,           FilterOptions};
    config.SetSortCommands({SortByName, SortByModified}, false);
    config.AcceptedDrops = CFileListConfig::Drops::FolderEntries;
    config.DragsOut = true;
    config.InitialFilter.SetPdfOnly(true);
    config.FilterResult = CFileListConfig::FilterDialogResult::PdfOnly;
    config.AddFolderTitle = QStringLiteral("Select folder");
    return config;
}

CDragDropFileListViewForPDFDocInfoFinderAdvancedFindInFolderList::
    CDragDropFileListViewForPDFDocInfoFinderAdvancedFindInFolderList(QWidget* parent)
    : CFileListView(Configuration(), parent)
{
}

void CDragDropFileListViewForPDFDocInfoFinderAdvancedFindInFolderList::AddFolderIfNew(const QString& path)
{
    if (!path.isEmpty())
        Model()->AddDroppedPaths({path});
}

QStringList CDragDropFileListViewForPDFDocInfoFinderAdvancedFindInFolderList::ListedFolders() const
{
    QStringList folders;
    // Copies the paths out, so the result stays valid when the model's records change or go.
    for (const DragDropFileItem* item : Model()->DisplayOrder())
        folders << item->FullPath;
    return folders;
}
