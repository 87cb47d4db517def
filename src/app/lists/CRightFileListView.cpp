/*
 * Joins the browser's list to the build's sources. Two pointers steer it: m_shown, the browsed
 * folder or the drag-and-drop list, feeds the counts and sizes, while a build's questions go to
 * m_buildSource when one is set and to m_shown otherwise. ShowList is the one place that changes
 * m_shown after construction, because the recursive source must follow it. Until SetBrowser has
 * run, most commands do nothing.
 */
#include "app/lists/CRightFileListView.h"

#include "app/frame/CommandIds.h"
#include "app/lists/CRecursiveBuildingDialog.h"
#include "browser/CAddressBar.h"
#include "browser/CExplorerListView.h"
#include "browser/CFileBrowser.h"
#include "browser/CFolderListingModel.h"
#include "controls/dialogs/CMessageBox.h"
#include "engine/sources/CJobSources.h"
#include "engine/sources/FileRecord.h"
#include "platform/ShellNamespace.h"
#include "tools/CFolderListingSearchSource.h"
#include "tools/CPDFDocInfoSearchDialog.h"

#include <QAbstractItemView>

CRightFileListView::CRightFileListView(QWidget* parent)
    : CPaneView(parent)
{
    setObjectName(QStringLiteral("FileList"));
    // The recursive source starts with a null list and passes its filter and folder questions on
    // unchecked, so it needs the shown list from the start.
    m_recursive.SetShownList(m_shown);
}

CRightFileListView::~CRightFileListView() = default;

// The browser must not be null: its list is used at once. The browsed-folder source gets the same
// browser, so the pane and a build read one listing.
void CRightFileListView::SetBrowser(CFileBrowser* browser)
{
    m_browser = browser;
    m_browsedFolder.SetBrowser(browser);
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
    m_shellInvoke.SetListFilePath(listFilePath);
    return m_shellInvoke.ReadListFile();
}

bool CRightFileListView::ShellInvokeBuild(const QString& listFilePath, CShellInvokeBuildingDialog::Contents contents)
{
    m_shellInvoke.SetListFilePath(listFilePath);
    return m_shellInvoke.Apply(std::move(contents));
}

void CRightFileListView::SetPendingFolder(const QString& folder, std::optional<CBoundedPathQuery::Kind> known)
{
    // An empty folder means Computer and is passed on without normalising.
    if (m_browser)
        m_browser->SetPendingFolder(folder.isEmpty() ? folder : ShellNamespace::NormalisePath(folder), known);
}

QString CRightFileListView::PendingFolder() const
{
    return m_browser ? m_browser->PendingFolder().value_or(QString()) : QString();
}

void CRightFileListView::SetUseDragDropList(bool use)
{
    // The wish is kept even while there is no view: the browsed folder is shown until
    // SetDragDropListView brings one. The cast gives both branches of the choice a common pointer
    // type.
    m_useDragDropList = use;
    ShowList(use && m_dragDropList.HasView() ? static_cast<IShownFileList*>(&m_dragDropList) : &m_browsedFolder);
}

void CRightFileListView::SetDragDropListView(CDragDropFileListView* view)
{
    m_dragDropList.SetView(view);
    // Chooses again with the stored flag: a new view can now become the list shown, and a null one
    // sends the pane back to the browsed folder.
    SetUseDragDropList(m_useDragDropList);
}

void CRightFileListView::ShowList(IShownFileList* list)
{
    // Both pointers change together; otherwise a recursive build would take its filter and folder
    // from the list shown before.
    m_shown = list;
    m_recursive.SetShownList(list);
}

int CRightFileListView::GetTotalFileCount() const
{
    // Counts come from the list shown, not from the build's source, so a running job does not
    // change what they refer to.
    return int(m_shown->GetAllItemIndexes().size());
}

int CRightFileListView::GetSelectedFileCount() const
{
    return int(m_shown->GetSelectedItemIndexes().size());
}

QString CRightFileListView::GetTotalSizeText() const
{
    return CJobSources::FormatByteSize(m_shown->GetTotalFileSize());
}

QString CRightFileListView::GetSelectedSizeText() const
{
    return CJobSources::FormatByteSize(m_shown->GetSelectedFileSize());
}

void CRightFileListView::Refresh()
{
    // The source is refreshed before the signal, so that receivers asking for the counts do so
    // after the refresh was requested.
    BuildSource().Refresh();
    emit CountsChanged();
}

int CRightFileListView::GetViewCode() const
{
    return m_browser ? m_browser->List()->GetViewModeCommand() : CExplorerListView::kViewCommands[3];
}

void CRightFileListView::SetViewCode(int code)
{
    if (m_browser)
        m_browser->List()->SetViewMode(CExplorerListView::ViewModeFromCommand(code));
}

int CRightFileListView::GetSortColumn() const
{
    // The sort state is static in the listing model, so this works without a browser.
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
    // With directions -1, -1, 0 the loop stops at column 2; if every column has -1 it runs to
    // kColumnCount and column 0 is used below.
    while (column < CFolderListingModel::kColumnCount && CFolderListingModel::SortDirection(column) == -1)
        ++column;
    // No null check here: OnCommand, the only caller, has returned already when there is no
    // browser.
    m_browser->List()->SortByColumn(column < CFolderListingModel::kColumnCount ? column : 0);
}

void CRightFileListView::OnCommand(int id)
{
    // Sent before the browser check, so listeners hear of the command even when the pane cannot
    // carry it out.
    emit CommandReceived(id);
    if (!m_browser)
        return;
    switch (id) {
    case Cmd::UpOneLevel: m_browser->GoUp(); break;
    case Cmd::Go: m_browser->AddressBar()->Go(); break;
    case Cmd::Sort: SortByFirstSortedColumn(); break;
    case Cmd::ListApplyFilter: m_browser->ApplyFilterWhenLoaded(); break;
    // Ids without a case of their own are left to the browser.
    default: m_browser->RunCommand(id); break;
    }
}

void CRightFileListView::OnSearchPDF()
{
    if (!m_browser)
        return;
    // Created at the first search and reused by later ones.
    if (!m_searchDialog)
        m_searchDialog = std::make_unique<CPDFDocInfoSearchDialog>(window());
    CFolderListingSearchSource listing(*m_browser->Listing(), *m_browser->Model());
    m_searchDialog->Run(listing);
}

std::vector<DragDropFileItem> CRightFileListView::SelectedListingEntries() const
{
    std::vector<DragDropFileItem> entries;
    if (m_browser) {
        for (int row : m_browser->List()->SelectedRows()) {
            DragDropFileItem item = m_browser->GetBuildItem(row);
            // A selected ".." would become a root, and the walk would take in the parent folder's
            // whole tree. Other folders stay, as the walk opens them.
            if (item.FileName != QStringLiteral(".."))
                entries.push_back(std::move(item));
        }
    }
    return entries;
}

bool CRightFileListView::RunRecursiveReading(bool allItems, QWidget* owner)
{
    // An empty answer means there is no folder to walk, even if files are selected.
    const QString folder = GetCurrentFolder();
    if (folder.isEmpty()) {
        CMessageBox::Show(owner, QStringLiteral("Please select source image files or folders you want to convert."),
                          QStringLiteral("Building..."), MessageIcon::Warning);
        return false;
    }
    // The walk reads a snapshot: the listing may change while it runs.
    std::vector<DragDropFileItem> roots;
    // For all items the folder itself is the single root, so the walk reads its content from disk
    // rather than from the rows listed.
    if (allItems) {
        ShellChild root;
        root.Path = folder;
        root.Attributes = ShellAttributes::kFolder;
        roots.push_back(FileRecord::FromEntry(root));
    } else {
        roots = SelectedListingEntries();
    }
    CRecursiveBuildingDialog dialog(owner);
    // Stored after a cancelled or empty walk too, which marks the recursive source as holding a
    // result.
    SetRecursiveItems(dialog.Run(roots));
    if (const QString report = dialog.NotReadReport(); !report.isEmpty()) {
        // The files that were read are still built.
        CMessageBox::Show(owner, report, QStringLiteral("Recursive Building"), MessageIcon::Warning);
    }
    // True says only that the walk ran, not that it found a file or read everything.
    return true;
}
