#pragma once

#include "app/frame/CPaneView.h"
#include "engine/sources/DragDropFileItem.h"

#include <vector>

class CFileListView;

// The drag-and-drop list pane, the lower row of the outer splitter, in
// which the user collects a build's sources: the list design with the
// collecting list's configuration.
class CDragDropFileListView : public CPaneView
{
    Q_OBJECT

public:
    explicit CDragDropFileListView(QWidget* parent = nullptr);

    CFileListView* List() const { return m_list; }

    // Shows copies of the records, selecting `selected` (for a caller that
    // has records already, such as a test).
    void SetItems(const std::vector<DragDropFileItem>& items, const std::vector<int>& selected = {});

    // What a build and the status bar read while this list is the source:
    // the rows in display order, the selected rows, the filter's extensions.
    int GetItemCount() const;
    const DragDropFileItem& GetItemAt(int row) const;
    std::vector<int> GetSelectedRows() const;
    QString GetFilterExtensions() const;

    bool IsDragSource() const;
    void SetIsDragSource(bool flag);

signals:
    // A click, right click or key release in the list: it becomes the source.
    void SourceActivated();
    // The rows or the selection changed.
    void CountsChanged();

private:
    CFileListView* m_list;
};
