/*
 * Notes both row sizes when the bar is released and turns them into fractions on request. A
 * release while either row has size 0 is ignored, so a collapsed row does not overwrite the
 * remembered proportion.
 */
#include "app/frame/CDragDropSplitterWnd.h"

CDragDropSplitterWnd::CDragDropSplitterWnd(QWidget* parent)
    : CPaneSplitter(Qt::Vertical, 4, parent)
{
    setObjectName(QStringLiteral("DragDropSplitter"));
}

bool CDragDropSplitterWnd::CanDragBar() const
{
    return CurrentSize(0) != 0 && CurrentSize(1) != 0;
}

void CDragDropSplitterWnd::OnBarReleased()
{
    if (!CanDragBar())
        return;
    m_draggedTop = CurrentSize(0);
    m_draggedBottom = CurrentSize(1);
    m_ratioSet = true;
}

float CDragDropSplitterWnd::GetTopRowRatio() const
{
    const int sum = m_draggedTop + m_draggedBottom;
    // Sizes 300 and 100 give 0.75; before the first drag the sum is 0.
    return sum > 0 ? float(m_draggedTop) / float(sum) : 0.0f;
}

float CDragDropSplitterWnd::GetBottomRowRatio() const
{
    const int sum = m_draggedTop + m_draggedBottom;
    return sum > 0 ? float(m_draggedBottom) / float(sum) : 0.0f;
}
