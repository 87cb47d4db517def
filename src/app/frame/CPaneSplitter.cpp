/*
 * Joins a two-pane splitter with its bar handle. Mouse events reach the handle, which asks the
 * splitter's CanDragBar before letting Qt start or continue a drag, and calls OnBarReleased when
 * the button goes up. Focus given to the splitter goes on to the focus target, and Resized follows
 * once Qt has handled a resize.
 */
#include "app/frame/CPaneSplitter.h"

#include <QMouseEvent>

CPaneSplitterHandle::CPaneSplitterHandle(Qt::Orientation orientation, QSplitter* parent)
    : QSplitterHandle(orientation, parent)
{
}

void CPaneSplitterHandle::mousePressEvent(QMouseEvent* event)
{
    // The cast holds because createHandle makes these handles with a CPaneSplitter as parent.
    auto* owner = static_cast<CPaneSplitter*>(splitter());
    if (!owner->CanDragBar()) {
        event->accept();
        return;
    }
    if (QWidget* list = owner->FocusTarget())
        list->setFocus(Qt::MouseFocusReason);
    QSplitterHandle::mousePressEvent(event);
}

void CPaneSplitterHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (static_cast<CPaneSplitter*>(splitter())->CanDragBar())
        QSplitterHandle::mouseMoveEvent(event);
    else
        event->accept();
}

void CPaneSplitterHandle::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt finishes the drag first, so OnBarReleased sees the final sizes.
    QSplitterHandle::mouseReleaseEvent(event);
    auto* owner = static_cast<CPaneSplitter*>(splitter());
    owner->OnBarReleased();
    owner->update();
}

CPaneSplitter::CPaneSplitter(Qt::Orientation orientation, int barWidth, QWidget* parent)
    : QSplitter(orientation, parent)
{
    setHandleWidth(barWidth);
    // Keeps a drag from shrinking a pane to nothing.
    setChildrenCollapsible(false);
    setOpaqueResize(true);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
}

QSplitterHandle* CPaneSplitter::createHandle()
{
    return new CPaneSplitterHandle(orientation(), this);
}

void CPaneSplitter::focusInEvent(QFocusEvent* event)
{
    QSplitter::focusInEvent(event);
    if (m_focusTarget)
        m_focusTarget->setFocus(event->reason());
}

void CPaneSplitter::resizeEvent(QResizeEvent* event)
{
    QSplitter::resizeEvent(event);
    emit Resized();
}

int CPaneSplitter::CurrentSize(int index) const
{
    const QWidget* pane = widget(index);
    if (!pane || pane->isHidden())
        return 0;
    const QList<int> all = sizes();
    return index < all.size() ? all[index] : 0;
}

int CPaneSplitter::TotalSize() const
{
    // Leaves out the bar's width; with one pane hidden it is the other's size.
    return CurrentSize(0) + CurrentSize(1);
}

void CPaneSplitter::SetPaneSizes(int first, int second)
{
    setSizes({first, second});
}
