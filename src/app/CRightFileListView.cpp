#include "CRightFileListView.h"

#include "CAddressBar.h"
#include "CDragDropFileListView.h"
#include "CExplorerListView.h"
#include "CFileBrowser.h"
#include "CFolderListingModel.h"
#include "CJobSources.h"
#include "CommandIds.h"
#include "ShellNamespace.h"
#include "SourceFileType.h"

#include <QAbstractItemView>

namespace {

constexpr quint32 kDirectoryAttribute = 0x10;

} // namespace

CRightFileListView::CRightFileListView(QWidget* parent)
    : CPaneView(parent)
{
    setObjectName(QStringLiteral("FileList"));
}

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
    m_listMode = true;
    m_shellInvoke.SetListFilePath(listFilePath);
    return m_shellInvoke.ReadListFile();
}

void CRightFileListView::SetPendingFolder(const QString& folder)
{
    if (m_browser)
        m_browser->SetPendingFolder(folder.isEmpty() ? folder : ShellNamespace::NormalisePath(folder));
}

QString CRightFileListView::PendingFolder() const
{
    return m_browser ? m_browser->PendingFolder().value_or(QString()) : QString();
}

const std::vector<DragDropFileItem>& CRightFileListView::DragDropItems() const
{
    return m_dragDropList->Items();
}

bool CRightFileListView::IsFile(const DragDropFileItem& item)
{
    return (item.Attributes & kDirectoryAttribute) == 0 && item.FileName != QStringLiteral("..");
}

std::vector<int> CRightFileListView::GetAllItemIndexes() const
{
    if (!UsesDragDropItems())
        return m_browser ? m_browser->GetAllItemIndexes() : std::vector<int>();
    const std::vector<DragDropFileItem>& items = DragDropItems();
    std::vector<int> positions;
    for (int i = 0; i < int(items.size()); ++i) {
        if (IsFile(items[i]))
            positions.push_back(i);
    }
    return positions;
}

std::vector<int> CRightFileListView::GetSelectedItemIndexes() const
{
    if (!UsesDragDropItems())
        return m_browser ? m_browser->GetSelectedItemIndexes() : std::vector<int>();
    const std::vector<DragDropFileItem>& items = DragDropItems();
    std::vector<int> positions;
    for (int i : m_dragDropList->SelectedIndexes()) {
        if (i >= 0 && i < int(items.size()) && IsFile(items[i]))
            positions.push_back(i);
    }
    return positions;
}

std::vector<int> CRightFileListView::GetShellInvokeItemIndexes() const
{
    return m_shellInvoke.GetItemIndexes();
}

DragDropFileItem CRightFileListView::GetBuildItem(int position) const
{
    if (m_listMode)
        return m_shellInvoke.GetItem(position);
    if (UsesDragDropItems())
        return DragDropItems().at(position);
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

QString CRightFileListView::GetTotalSizeText() const
{
    if (!UsesDragDropItems())
        return CJobSources::FormatByteSize(m_browser ? m_browser->Listing()->TotalFileSize() : 0);
    quint64 total = 0;
    for (int position : GetAllItemIndexes())
        total += DragDropItems().at(position).Size;
    return CJobSources::FormatByteSize(total);
}

QString CRightFileListView::GetSelectedSizeText() const
{
    if (!UsesDragDropItems())
        return CJobSources::FormatByteSize(m_browser ? m_browser->SelectedFileSize() : 0);
    quint64 total = 0;
    for (int position : GetSelectedItemIndexes())
        total += DragDropItems().at(position).Size;
    return CJobSources::FormatByteSize(total);
}

QString CRightFileListView::GetFileFilter() const
{
    // List-file builds take every type; so does the drag-and-drop list
    // until it has a filter of its own.
    if (m_listMode || UsesDragDropItems() || !m_browser)
        return QString::fromLatin1(ExtensionLists::kAllTypes);
    return m_browser->GetFileFilter();
}

QString CRightFileListView::GetCurrentFolder() const
{
    if (m_listMode)
        return m_shellInvoke.GetCurrentFolder();
    return m_browser ? m_browser->GetCurrentFolder() : QString();
}

void CRightFileListView::Refresh()
{
    if (m_browser && !m_listMode)
        m_browser->RefreshAll();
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
    while (column < CFolderListingModel::kColumnCount && CFolderListingModel::SortDirection(column) == -1)
        ++column;
    m_browser->List()->SortByColumn(column < CFolderListingModel::kColumnCount ? column : 0);
}

void CRightFileListView::OnCommand(int id)
{
    emit CommandReceived(id);
    if (!m_browser)
        return;
    switch (id) {
    case Cmd::UpOneLevel: m_browser->GoUp(); break;
    case Cmd::Go: m_browser->AddressBar()->Go(); break;
    case Cmd::Sort: SortByFirstSortedColumn(); break;
    case Cmd::ListApplyFilter: m_browser->Listing()->ApplyFilter(); break;
    default: m_browser->RunCommand(id); break;
    }
}
