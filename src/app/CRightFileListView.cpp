#include "CRightFileListView.h"

#include "CDragDropFileListView.h"
#include "CJobSources.h"
#include "SourceFileType.h"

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

const std::vector<DragDropFileItem>& CRightFileListView::ActiveItems() const
{
    if (m_useDragDropList && m_dragDropList)
        return m_dragDropList->Items();
    return m_folderItems;
}

std::vector<int> CRightFileListView::ActiveSelection() const
{
    if (m_useDragDropList && m_dragDropList)
        return m_dragDropList->SelectedIndexes();
    return m_folderSelection;
}

bool CRightFileListView::IsFile(const DragDropFileItem& item)
{
    return (item.Attributes & kDirectoryAttribute) == 0 && item.FileName != QStringLiteral("..");
}

quint64 CRightFileListView::SizeOf(const std::vector<DragDropFileItem>& items, const std::vector<int>& positions)
{
    quint64 total = 0;
    for (int position : positions)
        total += items.at(position).Size;
    return total;
}

std::vector<int> CRightFileListView::GetAllItemIndexes() const
{
    const std::vector<DragDropFileItem>& items = ActiveItems();
    std::vector<int> positions;
    for (int i = 0; i < int(items.size()); ++i) {
        if (IsFile(items[i]))
            positions.push_back(i);
    }
    return positions;
}

std::vector<int> CRightFileListView::GetSelectedItemIndexes() const
{
    const std::vector<DragDropFileItem>& items = ActiveItems();
    std::vector<int> positions;
    for (int i : ActiveSelection()) {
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
    return ActiveItems().at(position);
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
    return CJobSources::FormatByteSize(SizeOf(ActiveItems(), GetAllItemIndexes()));
}

QString CRightFileListView::GetSelectedSizeText() const
{
    return CJobSources::FormatByteSize(SizeOf(ActiveItems(), GetSelectedItemIndexes()));
}

QString CRightFileListView::GetFileFilter() const
{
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
