/*
 * Offers the toolbar buttons that do not fit on the bar as a menu. The constructor reads the
 * owner's text option and copies the cut-off buttons into actions at once, so a popup shows the
 * bar as it was when the popup was built. ShowPopup then places and runs the menu, and a chosen
 * row goes back to the owner through RunCommand.
 */
#include "controls/toolbars/CToolBarPopup.h"

#include "controls/toolbars/CToolBarEx.h"

#include <QScreen>

CToolBarPopup::CToolBarPopup(CToolBarEx* owner)
    : QMenu(owner)
    , m_owner(owner)
{
    const ToolBarTextOptions option = owner->GetTextOptions();
    m_text = option == toTextLabels || option == toTextOnRight;
    setToolTipsVisible(!m_text);
    AddButtons();
}

void CToolBarPopup::AddButtons()
{
    for (const ToolBarButtonInfo& button : m_owner->CutOffButtons()) {
        const QAction* original = m_owner->CommandAction(button.command);
        auto* copy =
            addAction(m_owner->ImageIcon(button.image), m_text ? m_owner->GetButtonText(button.command) : QString());
        copy->setData(button.command);
        if (!m_text)
            copy->setToolTip(m_owner->GetButtonTip(button.command));
        if (original) {
            copy->setEnabled(original->isEnabled());
            copy->setCheckable(original->isCheckable());
            copy->setChecked(original->isChecked());
        }
        const int command = button.command;
        // Queued, so the popup has closed before the command runs.
        connect(
            copy, &QAction::triggered, m_owner, [owner = m_owner, command] { owner->RunCommand(command); },
            Qt::QueuedConnection);
    }
}

bool CToolBarPopup::ShowPopup(unsigned flags, const QPoint& point, const QRect& clear)
{
    if (actions().isEmpty())
        return false;
    const QScreen* screen = m_owner->screen();
    const QRect desktop = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 15, 1 << 15);
    const QRect keepClear = (flags & TPM_VERTICAL) ? clear : QRect();
    exec(PlacePopup(sizeHint(), point, keepClear, desktop));
    return true;
}

QPoint CToolBarPopup::PlacePopup(const QSize& size, const QPoint& point, const QRect& clear, const QRect& desktop)
{
    QRect box(point, size);
    // Right and bottom are corrected before left and top, so a popup larger than the desktop ends
    // up with its top left corner visible.
    if (box.right() > desktop.right())
        box.moveRight(desktop.right());
    if (box.bottom() > desktop.bottom())
        box.moveBottom(desktop.bottom());
    if (box.left() < desktop.left())
        box.moveLeft(desktop.left());
    if (box.top() < desktop.top())
        box.moveTop(desktop.top());
    if (clear.isEmpty() || !box.intersects(clear))
        return box.topLeft();

    // QRect's bottom() is the last row inside, hence the + 1. With clear covering rows 100 to 119
    // and box rows 110 to 159, shiftUp is 60 (box ends at row 99) and shiftDown is 10 (box starts
    // at row 120), so below wins if it fits.
    const int shiftUp = box.bottom() - clear.top() + 1;
    const int shiftDown = clear.bottom() - box.top() + 1;
    const QRect above = box.translated(0, -shiftUp);
    const QRect below = box.translated(0, shiftDown);
    const bool aboveFits = above.top() >= desktop.top();
    const bool belowFits = below.bottom() <= desktop.bottom();
    if (aboveFits && (!belowFits || shiftUp < shiftDown))
        return above.topLeft();
    return below.topLeft();
}
