/*
 * Wraps a CFileListView in a pane. The list's activation and count signals go out as the pane's
 * own, and the other calls pass straight to the list or its model, so the pane keeps no copy of
 * rows or selection.
 */
#include "app/lists/CDragDropFileListView.h"

#include "filelists/CFileListModel.h"
#include "filelists/CFileListView.h"

#include <numeric>

CDragDropFileListView::CDragDropFileListView(QWidget* parent)
    : CPaneView(parent)
    , m_list(new CFileListView(CFileListConfig::DragDropFileList(), this))
{
    setObjectName(QStringLiteral("DragDropFileList"));
    SetContent(m_list, m_list->ListCtrl());
    connect(m_list, &CFileListView::activated, this, &CDragDropFileListView::SourceActivated);
    connect(m_list, &CFileListView::countsChanged, this, &CDragDropFileListView::CountsChanged);
}

void CDragDropFileListView::SetItems(const std::vector<DragDropFileItem>& items, const std::vector<int>& selected)
{
    // Names the records by index, 0 to size - 1, so that the whole vector is handed over.
    std::vector<int> all(items.size());
    std::iota(all.begin(), all.end(), 0);
    m_list->Model()->SetItemsFromVector(items, all);
    // The first selected row goes along as the second argument, or -1 for no selection, since
    // front() needs a vector that is not empty.
    m_list->SelectRows(selected, selected.empty() ? -1 : selected.front());
}

int CDragDropFileListView::GetItemCount() const
{
    return m_list->Model()->rowCount();
}

const DragDropFileItem& CDragDropFileListView::GetItemAt(int row) const
{
    return m_list->Model()->Item(row);
}

std::vector<int> CDragDropFileListView::GetSelectedRows() const
{
    return m_list->SelectedRows();
}

QString CDragDropFileListView::GetFilterExtensions() const
{
    return m_list->Model()->Filter().Extensions();
}

bool CDragDropFileListView::IsDragSource() const
{
    return m_list->IsDragSource();
}

void CDragDropFileListView::SetIsDragSource(bool flag)
{
    m_list->SetIsDragSource(flag);
}
