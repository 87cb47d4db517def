#include "CRightFileListView.h"

#include "CDragDropFileListView.h"
#include "CJobSources.h"
#include "CMessageBox.h"
#include "CRecursiveBuildingDialog.h"
#include "SourceFileType.h"

#include <numeric>

namespace {

constexpr quint32 kDirectoryAttribute = 0x10;

} // namespace

CRightFileListView::CRightFileListView(QWidget* parent)
    : CPaneView(parent)
{
    setObjectName(QStringLiteral("FileList"));
}

bool CRightFileListView::ShellInvokeBuild(const QString& listFilePath)
{
    m_listMode = true;
    m_shellInvoke.SetListFilePath(listFilePath);
    return m_shellInvoke.ReadListFile();
}

void CRightFileListView::SetFolderItems(const QString& folder, std::vector<DragDropFileItem> items,
                                        std::vector<int> selected)
{
    m_currentFolder = folder;
    m_folderItems = std::move(items);
    m_folderSelection = std::move(selected);
    emit CountsChanged();
}

bool CRightFileListView::UsingDragDropList() const
{
    return m_useDragDropList && m_dragDropList;
}

int CRightFileListView::ActiveCount() const
{
    return UsingDragDropList() ? m_dragDropList->GetItemCount() : int(m_folderItems.size());
}

const DragDropFileItem& CRightFileListView::ActiveItem(int position) const
{
    return UsingDragDropList() ? m_dragDropList->GetItemAt(position) : m_folderItems.at(size_t(position));
}

std::vector<int> CRightFileListView::ActiveSelection() const
{
    return UsingDragDropList() ? m_dragDropList->GetSelectedRows() : m_folderSelection;
}

bool CRightFileListView::IsSource(const DragDropFileItem& item) const
{
    // The drag-and-drop list's rows are all sources, folder records too;
    // the listing's folders and ".." never are.
    if (UsingDragDropList())
        return true;
    return (item.Attributes & kDirectoryAttribute) == 0 && item.FileName != QStringLiteral("..");
}

quint64 CRightFileListView::SizeOf(const std::vector<int>& positions) const
{
    quint64 total = 0;
    for (int position : positions)
        total += ActiveItem(position).Size;
    return total;
}

std::vector<int> CRightFileListView::GetAllItemIndexes() const
{
    std::vector<int> positions;
    for (int i = 0; i < ActiveCount(); ++i) {
        if (IsSource(ActiveItem(i)))
            positions.push_back(i);
    }
    return positions;
}

std::vector<int> CRightFileListView::GetSelectedItemIndexes() const
{
    std::vector<int> positions;
    for (int i : ActiveSelection()) {
        if (i >= 0 && i < ActiveCount() && IsSource(ActiveItem(i)))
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
    if (m_recursiveJob)
        return m_recursiveItems.at(size_t(position));
    return ActiveItem(position);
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
    return CJobSources::FormatByteSize(SizeOf(GetAllItemIndexes()));
}

QString CRightFileListView::GetSelectedSizeText() const
{
    return CJobSources::FormatByteSize(SizeOf(GetSelectedItemIndexes()));
}

QString CRightFileListView::GetFileFilter() const
{
    if (UsingDragDropList())
        return m_dragDropList->GetFilterExtensions();
    return QString::fromLatin1(ExtensionLists::kAllTypes);
}

QString CRightFileListView::GetCurrentFolder() const
{
    return m_listMode ? m_shellInvoke.GetCurrentFolder() : m_currentFolder;
}

void CRightFileListView::Refresh()
{
    emit CountsChanged();
}

void CRightFileListView::OnCommand(int id)
{
    emit CommandReceived(id);
}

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
        for (int row : m_folderSelection) {
            if (row >= 0 && row < int(m_folderItems.size()) && m_folderItems[size_t(row)].FileName != QStringLiteral(".."))
                roots.push_back(m_folderItems[size_t(row)]);
        }
    }
    CRecursiveBuildingDialog dialog(owner);
    SetRecursiveItems(dialog.Run(roots));
    return true;
}

void CRightFileListView::SetRecursiveItems(std::vector<DragDropFileItem> items)
{
    m_recursiveItems = std::move(items);
    m_recursiveJob = true;
}

std::vector<int> CRightFileListView::GetRecursiveAllIndexes() const
{
    std::vector<int> positions(m_recursiveItems.size());
    std::iota(positions.begin(), positions.end(), 0);
    return positions;
}

void CRightFileListView::FreeRecursiveItems()
{
    m_recursiveItems.clear();
    m_recursiveItems.shrink_to_fit();
    m_recursiveJob = false;
}
