#pragma once

#include <QObject>
#include <QPointer>

class CDragDropSplitterWnd;
class CMainSplitterWnd;

// The main window's three layout modes and the folders tree, carried out
// on its two splitters: full mode (browser above, drag-and-drop list
// below), the browser only, the list only. The mode is not stored: every
// run starts in full mode. Sizes saved while a row or the tree is hidden
// come back held between 25 % and 75 % (CSplitterLayout).
class CPaneLayout : public QObject
{
    Q_OBJECT

public:
    CPaneLayout(CDragDropSplitterWnd* outer, CMainSplitterWnd* inner, QObject* parent = nullptr);

    bool IsFullMode() const { return m_fullMode; }
    bool IsBrowserOnly() const { return m_browserOnly; }
    bool IsListOnly() const { return m_listOnly; }

    void FullMode();
    void BrowserOnly();
    void ListOnly();

    // The internal layout commands.
    void OnToggleBottomRow();
    void OnToggleTopRow();
    void OnShowAllPanes();
    void OnApplyRowLayout();

    bool IsTreeVisible() const;
    // Shows or hides the folders tree; `firstShow`: the tree has not been
    // shown by this command in the run, so it gets a quarter of the width.
    void ToggleFoldersTree(bool firstShow);
    // Hides the tree at start-up, when the user left it hidden.
    void HideFoldersTree();

signals:
    // The folder toolbar, address bar and Go button serve only the browser.
    void BrowserBandsVisible(bool visible);

private:
    bool IsListVisible() const;
    bool IsBrowserVisible() const;

    QPointer<CDragDropSplitterWnd> m_outer;
    QPointer<CMainSplitterWnd> m_inner;
    bool m_fullMode = true;
    bool m_browserOnly = false;
    bool m_listOnly = false;
    int m_savedBrowserOnlyHeight = 0;
    int m_savedListOnlyHeight = 0;
    int m_savedTreeWidth = 0;
};
