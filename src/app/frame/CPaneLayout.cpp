/*
 * Switches the outer splitter's rows and the inner splitter's tree by saving the split, hiding a
 * pane and giving its space to the other. Both row toggles take their direction from m_fullMode:
 * true brings the row back, false hides it, so the mode methods set that flag before each step.
 * The toggles hide m_inner but test the outer splitter's first pane, so the two must be the same
 * widget, and both panes must be in place before the layout calls.
 */
#include "app/frame/CPaneLayout.h"

#include "app/frame/CDragDropSplitterWnd.h"
#include "app/frame/CMainSplitterWnd.h"
#include "app/frame/CSplitterLayout.h"

CPaneLayout::CPaneLayout(CDragDropSplitterWnd* outer, CMainSplitterWnd* inner, QObject* parent)
    : QObject(parent)
    , m_outer(outer)
    , m_inner(inner)
{
    connect(outer, &CPaneSplitter::Resized, this, &CPaneLayout::OnApplyRowLayout);
}

bool CPaneLayout::IsListVisible() const
{
    return !m_outer->widget(1)->isHidden();
}

bool CPaneLayout::IsBrowserVisible() const
{
    return !m_outer->widget(0)->isHidden();
}

void CPaneLayout::OnToggleBottomRow()
{
    const int total = m_outer->TotalSize();
    if (m_fullMode) {
        m_outer->widget(1)->show();
        // The saved value is the browser's height: 500 of 600 comes back as 450, leaving 150 for
        // the list.
        const int top = CSplitterLayout::ClampSaved(m_savedBrowserOnlyHeight, total);
        m_outer->SetPaneSizes(top, total - top);
    } else if (IsListVisible()) {
        // Must be read before the sizes are set below, which give the browser the whole height.
        m_savedBrowserOnlyHeight = m_outer->CurrentSize(0);
        m_outer->widget(1)->hide();
        m_outer->SetPaneSizes(total, 0);
    }
    emit BrowserBandsVisible(true);
}

void CPaneLayout::OnToggleTopRow()
{
    const int total = m_outer->TotalSize();
    if (m_fullMode) {
        m_inner->show();
        const int top = CSplitterLayout::ClampSaved(m_savedListOnlyHeight, total);
        m_outer->SetPaneSizes(top, total - top);
    } else if (IsBrowserVisible()) {
        m_savedListOnlyHeight = m_outer->CurrentSize(0);
        m_inner->hide();
        m_outer->SetPaneSizes(0, total);
    }
    emit BrowserBandsVisible(false);
}

void CPaneLayout::OnShowAllPanes()
{
    if (!IsListVisible() || !IsBrowserVisible()) {
        if (IsListVisible())
            OnToggleTopRow();
        else if (IsBrowserVisible())
            OnToggleBottomRow();
    }
    // OnToggleTopRow ends with false even when it has shown the browser again, so this true has to
    // come last.
    emit BrowserBandsVisible(true);
}

void CPaneLayout::OnApplyRowLayout()
{
    if (IsListVisible() && !IsBrowserVisible())
        return;
    if (!IsListVisible()) {
        m_outer->SetPaneSizes(m_outer->TotalSize(), 0);
        return;
    }
    const auto [top, bottom] = CSplitterLayout::RowHeights(m_outer->TotalSize(), m_outer->IsRowRatioSet(),
                                                           m_outer->GetTopRowRatio(), m_outer->GetBottomRowRatio());
    m_outer->SetPaneSizes(top, bottom);
}

void CPaneLayout::FullMode()
{
    m_fullMode = true;
    m_browserOnly = false;
    m_listOnly = false;
    OnShowAllPanes();
}

void CPaneLayout::BrowserOnly()
{
    // Starts from both rows shown, so that the toggle below saves a real split; with the flag
    // false, OnShowAllPanes would leave a hidden row hidden.
    m_fullMode = true;
    OnShowAllPanes();
    m_browserOnly = true;
    m_listOnly = false;
    m_fullMode = false;
    OnToggleBottomRow();
}

void CPaneLayout::ListOnly()
{
    m_fullMode = true;
    OnShowAllPanes();
    m_listOnly = true;
    m_browserOnly = false;
    m_fullMode = false;
    OnToggleTopRow();
}

bool CPaneLayout::IsTreeVisible() const
{
    return !m_inner->widget(0)->isHidden();
}

void CPaneLayout::ToggleFoldersTree(bool firstShow)
{
    const int total = m_inner->TotalSize();
    if (IsTreeVisible()) {
        HideFoldersTree();
        return;
    }
    const int width = firstShow ? CSplitterLayout::FirstTreeWidth(m_inner->width())
                                : CSplitterLayout::ClampSaved(m_savedTreeWidth, total);
    m_inner->widget(0)->show();
    m_inner->SetPaneSizes(width, total - width);
}

void CPaneLayout::HideFoldersTree()
{
    const int total = m_inner->TotalSize();
    // A second hide must not overwrite the saved width with 0, which CurrentSize gives for a
    // hidden tree.
    if (IsTreeVisible())
        m_savedTreeWidth = m_inner->CurrentSize(0);
    m_inner->widget(0)->hide();
    m_inner->SetPaneSizes(0, total);
}
