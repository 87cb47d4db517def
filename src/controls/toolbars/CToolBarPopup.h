#pragma once

#include <QMenu>
#include <QPoint>
#include <QRect>

class CToolBarEx;

// The chevron popup of a toolbar: copies of the buttons that the rebar
// band cuts off, one per row like a menu. Choosing one runs the command
// of the toolbar's own button; Escape, Alt or a click elsewhere closes it.
// With the text options "Show text labels" and "Selective text on right"
// every row shows its label; with "No text labels" images alone, with
// tips.
class CToolBarPopup : public QMenu
{
    Q_OBJECT

public:
    static constexpr unsigned TPM_VERTICAL = 0x40;

    explicit CToolBarPopup(CToolBarEx* owner);

    // Shows the popup at `point` (global) and returns when it has closed.
    // With TPM_VERTICAL it keeps out of `clear` by opening above or below
    // it. False, and nothing shown, when no button is cut off.
    bool ShowPopup(unsigned flags, const QPoint& point, const QRect& clear);

    // Where a popup of `size` goes: at `point`, moved onto `desktop`, then
    // above or below `clear` when it would cover it, whichever fits with
    // the smaller move (below when neither fits).
    static QPoint PlacePopup(const QSize& size, const QPoint& point, const QRect& clear, const QRect& desktop);

    bool ShowsText() const { return m_text; }

private:
    void AddButtons();

    CToolBarEx* m_owner;
    bool m_text = false;
};
