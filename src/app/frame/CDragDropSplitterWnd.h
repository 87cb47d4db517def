#pragma once

#include "app/frame/CPaneSplitter.h"

// The outer splitter: the file browser above, the drag-and-drop list
// below. It remembers the proportion the user last dragged the bar to.
class CDragDropSplitterWnd : public CPaneSplitter
{
    Q_OBJECT

public:
    static constexpr int kId = 1528;
    explicit CDragDropSplitterWnd(QWidget* parent = nullptr);

    bool CanDragBar() const override;
    void OnBarReleased() override;

    bool IsRowRatioSet() const { return m_ratioSet; }
    float GetTopRowRatio() const;
    float GetBottomRowRatio() const;

private:
    bool m_ratioSet = false;
    int m_draggedTop = 0;
    int m_draggedBottom = 0;
};
