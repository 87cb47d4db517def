#pragma once

#include "CPaneView.h"
#include "DragDropFileItem.h"

#include <vector>

// The drag-and-drop list pane, the lower row of the outer splitter, in
// which the user collects a build's sources.
class CDragDropFileListView : public CPaneView
{
    Q_OBJECT

public:
    explicit CDragDropFileListView(QWidget* parent = nullptr);

    // The records in display order, and which of them are selected.
    void SetItems(std::vector<DragDropFileItem> items, std::vector<int> selected = {});
    const std::vector<DragDropFileItem>& Items() const { return m_items; }
    const std::vector<int>& SelectedIndexes() const { return m_selected; }

private:
    std::vector<DragDropFileItem> m_items;
    std::vector<int> m_selected;
};
