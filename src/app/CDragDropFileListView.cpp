/*
 * Holds the pane's records and the selected row indexes, replaced together so that they match.
 */
#include "CDragDropFileListView.h"

CDragDropFileListView::CDragDropFileListView(QWidget* parent)
    : CPaneView(parent)
{
    setObjectName(QStringLiteral("DragDropFileList"));
}

void CDragDropFileListView::SetItems(std::vector<DragDropFileItem> items, std::vector<int> selected)
{
    m_items = std::move(items);
    m_selected = std::move(selected);
}
