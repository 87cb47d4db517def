/*
 * Gives a build its sources and passes commands on to the file browser. Records can come from a
 * list file, a recursive reading, the drag-and-drop list or the browser's listing, and
 * GetBuildItem picks among them in that order. A build first asks the index method for its kind of
 * source and then fetches each record by position, so both have to refer to the same source.
 * Without a browser most methods do nothing or return empty values.
 */
#include "CRightFileListView.h"

#include "CAddressBar.h"
#include "CDragDropFileListView.h"
#include "CExplorerListView.h"
#include "CFileBrowser.h"
#include "CFolderListingModel.h"
#include "CFolderListingSearchSource.h"
#include "CMessageBox.h"
#include "CommandIds.h"
#include "CPDFDocInfoSearchDialog.h"
#include "CRecursiveBuildingDialog.h"
#include "engine/sources/CJobSources.h"
#include "engine/sources/SourceFileType.h"
#include "ShellNamespace.h"

#include <QAbstractItemView>

#include <numeric>

namespace {

// Marks the root record made from the current folder; CRecursiveFileWalker takes a root without
// the folder bit as a single file.
constexpr quint32 kDirectoryAttribute = 0x10;

} // namespace

CRightFileListView::CRightFileListView(QWidget* parent)
    : CPaneView(parent)
{
    setObjectName(QStringLiteral("FileList"));
}

// Defined here, where CPDFDocInfoSearchDialog is a complete type for the deletion of
// m_searchDialog.
CRightFileListView::~CRightFileListView() = default;

// Makes the browser's list this pane's content and sends its signals on as the pane's own, so that
// listeners need to connect to the pane alone. Each of the list's views is watched, as any of them
// may be the one in use.
void CRightFileListView::SetBrowser(CFileBrowser* browser)
{
    m_browser = browser;
    CExplorerListView* list = browser->List();
    SetContent(list);
    for (QAbstractItemView* view : list->Views())
        WatchControl(view);
    connect(list, &CExplorerListView::activated, this, &CPaneView::Activated);
    connect(browser, &CFileBrowser::countsChanged, this, &CRightFileListView::CountsChanged);
    connect(browser, &CFileBrowser::mainFrameCommand, this, &CRightFileListView::MainFrameCommand);
}

bool CRightFileListView::ShellInvokeBuild(const QString& listFilePath)
{
    // Set before the file is read, so list mode holds even when the reading returns false. Nothing
    // in these methods leaves it again.
    m_listMode = true;
    m_shellInvoke.SetListFilePath(listFilePath);
    return m_shellInvoke.ReadListFile();
}

// For contents that are already read: they are applied as they are, and the path is only noted.
bool CRightFileListView::ShellInvokeBuild(const QString& listFilePath, CShellInvokeBuildingDialog::Contents contents)
{
    m_listMode = true;
    m_shellInvoke.SetListFilePath(listFilePath);
    return m_shellInvoke.Apply(std::move(contents));
}

void CRightFileListView::SetPendingFolder(const QString& folder)
{
    // An empty folder is passed on as it is, without being normalised.
    if (m_browser)
        m_browser->SetPendingFolder(folder.isEmpty() ? folder : ShellNamespace::NormalisePath(folder));
}

QString CRightFileListView::PendingFolder() const
{
    return m_browser ? m_browser->PendingFolder().value_or(QString()) : QString();
}

std::vector<int> CRightFileListView::GetAllItemIndexes() const
{
    // The drag-and-drop list's rows are all sources, folder records too;
    // the listing's folders and ".." never are.
    std::vector<int> positions;
    if (UsingDragDropList()) {
        positions.resize(size_t(m_dragDropList->GetItemCount()));
        std::iota(positions.begin(), positions.end(), 0);
        return positions;
    }
    return m_browser ? m_browser->GetAllItemIndexes() : positions;
}

// Selected rows outside the list are dropped, as GetBuildItem would be asked for them later: with
// 3 items, a selection of 1 and 3 gives just 1.
std::vector<int> CRightFileListView::GetSelectedItemIndexes() const
{
    std::vector<int> positions;
    if (UsingDragDropList()) {
        const int count = m_dragDropList->GetItemCount();
        for (int i : m_dragDropList->GetSelectedRows()) {
            if (i >= 0 && i < count)
                positions.push_back(i);
        }
        return positions;
    }
    return m_browser ? m_browser->GetSelectedItemIndexes() : positions;
}

// Positions for GetBuildItem in list mode; GetAllItemIndexes does not look at that mode.
std::vector<int> CRightFileListView::GetShellInvokeItemIndexes() const
{
    return m_shellInvoke.GetItemIndexes();
}

QString CRightFileListView::GetListReadingReport() const
{
    return m_listMode ? m_shellInvoke.GetReadingReport() : QString();
}

DragDropFileItem CRightFileListView::GetBuildItem(int position) const
{
    if (m_listMode)
        return m_shellInvoke.GetItem(position);
    // Holds from SetRecursiveItems to FreeRecursiveItems. A position out of range, a negative one
    // too, makes at() throw.
    if (m_recursiveJob)
        return m_recursiveItems.at(size_t(position));
    if (UsingDragDropList())
        return m_dragDropList->GetItemAt(position);
    return m_browser ? m_browser->GetBuildItem(position) : DragDropFileItem();
}

int CRightFileListView::GetTotalFileCount() const
{
    return int(GetAllItemIndexes().size());
}

int CRightFileListView::GetSelectedFileCount() const
{
    return int(GetSelectedItemIndexes().size());
}

// Adds up sizes from the drag-and-drop list only; the two callers ask the browser for the
// listing's sizes before they get here.
quint64 CRightFileListView::SizeOf(const std::vector<int>& positions) const
{
    quint64 total = 0;
    for (int position : positions)
        total += UsingDragDropList() ? m_dragDropList->GetItemAt(position).Size : 0;
    return total;
}

QString CRightFileListView::GetTotalSizeText() const
{
    if (!UsingDragDropList() && m_browser)
        return CJobSources::FormatByteSize(m_browser->Listing()->TotalFileSize());
    return CJobSources::FormatByteSize(SizeOf(GetAllItemIndexes()));
}

QString CRightFileListView::GetSelectedSizeText() const
{
    if (!UsingDragDropList() && m_browser)
        return CJobSources::FormatByteSize(m_browser->SelectedFileSize());
    return CJobSources::FormatByteSize(SizeOf(GetSelectedItemIndexes()));
}

QString CRightFileListView::GetFileFilter() const
{
    // List-file builds take every type.
    if (m_listMode)
        return QString::fromLatin1(ExtensionLists::kAllTypes);
    if (UsingDragDropList())
        return m_dragDropList->GetFilterExtensions();
    return m_browser ? m_browser->GetFileFilter() : QString::fromLatin1(ExtensionLists::kAllTypes);
}

QString CRightFileListView::GetCurrentFolder() const
{
    if (m_listMode)
        return m_shellInvoke.GetCurrentFolder();
    return m_browser ? m_browser->GetCurrentFolder() : QString();
}

// In list mode the browser is not read again, but the counts are still announced.
void CRightFileListView::Refresh()
{
    if (m_browser && !m_listMode)
        m_browser->RefreshAll();
    emit CountsChanged();
}

int CRightFileListView::GetViewCode() const
{
    // Without a browser the fourth view command stands in, so callers get a valid code.
    return m_browser ? m_browser->List()->GetViewModeCommand() : CExplorerListView::kViewCommands[3];
}

void CRightFileListView::SetViewCode(int code)
{
    if (m_browser)
        m_browser->List()->SetViewMode(CExplorerListView::ViewModeFromCommand(code));
}

int CRightFileListView::GetSortColumn() const
{
    // Asked of the model class, not of an object: the sort state is shared, and is there without a
    // browser.
    return CFolderListingModel::ActiveSortColumn();
}

void CRightFileListView::SetShowPDFOnly(bool on)
{
    if (m_browser)
        m_browser->SetShowPdfOnly(on);
}

void CRightFileListView::SortByFirstSortedColumn()
{
    // The lowest column with a direction, else the name column: the click
    // reverses it.
    int column = 0;
    // A direction of -1 means unsorted. With -1, 1, -1 the loop stops at column 1; when all are -1
    // it runs to kColumnCount and the name column, 0, is used.
    while (column < CFolderListingModel::kColumnCount && CFolderListingModel::SortDirection(column) == -1)
        ++column;
    // Needs a browser; OnCommand returns before this call when there is none.
    m_browser->List()->SortByColumn(column < CFolderListingModel::kColumnCount ? column : 0);
}

void CRightFileListView::OnCommand(int id)
{
    // Sent first and for every id, so listeners hear of a command even when no browser is there to
    // run it.
    emit CommandReceived(id);
    if (!m_browser)
        return;
    switch (id) {
    case Cmd::UpOneLevel: m_browser->GoUp(); break;
    case Cmd::Go: m_browser->AddressBar()->Go(); break;
    case Cmd::Sort: SortByFirstSortedColumn(); break;
    case Cmd::ListApplyFilter: m_browser->ApplyFilterWhenLoaded(); break;
    default: m_browser->RunCommand(id); break;
    }
}

void CRightFileListView::OnSearchPDF()
{
    if (!m_browser)
        return;
    // Made at the first search and kept for the later ones.
    if (!m_searchDialog)
        m_searchDialog = std::make_unique<CPDFDocInfoSearchDialog>(window());
    // Lives only for this call, so the dialog must not hold on to it after Run.
    CFolderListingSearchSource listing(*m_browser->Listing(), *m_browser->Model());
    m_searchDialog->Run(listing);
}

std::vector<DragDropFileItem> CRightFileListView::SelectedListingEntries() const
{
    std::vector<DragDropFileItem> entries;
    if (m_browser) {
        for (int row : m_browser->List()->SelectedRows()) {
            DragDropFileItem item = m_browser->GetBuildItem(row);
            // The parent entry is left out; as a root it would send the walk through the folder
            // above.
            if (item.FileName != QStringLiteral(".."))
                entries.push_back(std::move(item));
        }
    }
    return entries;
}

// Reads the files below the current folder, or below the selected entries, into the recursive
// items. False means only that there is no current folder; true says that the reading ran, not
// that it found files.
bool CRightFileListView::RunRecursiveReading(bool allItems, QWidget* owner)
{
    const QString folder = GetCurrentFolder();
    if (folder.isEmpty()) {
        MessageRequest request;
        request.text = QStringLiteral("Please select source image files or folders you want to convert.");
        request.caption = QStringLiteral("Building...");
        request.icon = MessageIcon::Warning;
        CMessageBox::Show(owner, request);
        return false;
    }
    // The walk reads a snapshot: the listing may change while it runs.
    std::vector<DragDropFileItem> roots;
    if (allItems) {
        DragDropFileItem root;
        root.FullPath = folder;
        root.Attributes = kDirectoryAttribute;
        roots.push_back(root);
    } else {
        roots = SelectedListingEntries();
    }
    CRecursiveBuildingDialog dialog(owner);
    // Switches GetBuildItem to these records, even when the list is empty. FreeRecursiveItems has
    // to follow once the build is done, or later builds keep getting them.
    SetRecursiveItems(dialog.Run(roots));
    if (const QString report = dialog.NotReadReport(); !report.isEmpty()) {
        // The files that were read are still built.
        MessageRequest request;
        request.text = report;
        request.caption = QStringLiteral("Recursive Building");
        request.icon = MessageIcon::Warning;
        CMessageBox::Show(owner, request);
    }
    return true;
}

void CRightFileListView::SetRecursiveItems(std::vector<DragDropFileItem> items)
{
    m_recursiveItems = std::move(items);
    m_recursiveJob = true;
}

// Positions for GetBuildItem during a recursive job: three records give 0, 1 and 2.
std::vector<int> CRightFileListView::GetRecursiveAllIndexes() const
{
    std::vector<int> positions(m_recursiveItems.size());
    std::iota(positions.begin(), positions.end(), 0);
    return positions;
}

void CRightFileListView::FreeRecursiveItems()
{
    m_recursiveItems.clear();
    // clear() alone keeps the memory, which can be large after a deep walk.
    m_recursiveItems.shrink_to_fit();
    m_recursiveJob = false;
}
