/*
 * Lets its bar be dragged only while a first pane exists and is not hidden.
 */
#include "app/frame/CMainSplitterWnd.h"

CMainSplitterWnd::CMainSplitterWnd(QWidget* parent)
    : CPaneSplitter(Qt::Horizontal, 3, parent)
{
    setObjectName(QStringLiteral("MainSplitter"));
}

bool CMainSplitterWnd::CanDragBar() const
{
    const QWidget* tree = widget(0);
    return tree && !tree->isHidden();
}
