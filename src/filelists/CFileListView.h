#pragma once

#include "filelists/CFileListConfig.h"
#include "platform/CBoundedPathQuery.h"
#include "platform/CDetachedWorkers.h"

#include <QTreeView>
#include <QWidget>

#include <functional>
#include <vector>

class CFileFilterDialog;
class CFileListModel;
class CFileListView;
class CSortArrowHeader;
class QDragMoveEvent;
class QDropEvent;
class QKeyEvent;
class QMenu;

// The list control of a file list: a report list that takes file drops
// (never its own: a drop is the list's own exactly when the drag started
// here) and drags its selected files out, copy only, in display order.
class CDragDropFileListCtrl : public QTreeView
{
    Q_OBJECT
public:
    explicit CDragDropFileListCtrl(CFileListView* view);

    // Set when a drag from this list ends; kept for the callers that ask,
    // but no drop decides anything by it.
    bool IsDragSource() const { return m_dragSource; }
    void SetIsDragSource(bool flag) { m_dragSource = flag; }

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool acceptsDrop(const QDropEvent* event) const;
    void answerDrag(QDropEvent* event) const;

    CFileListView* m_view;
    bool m_dragSource = false;
    bool m_acceptsDrag = false;
};

// One copy of the drag-and-drop list design, made from its configuration:
// the columns, the commands its menu and keys carry out, the drops it
// takes, its filter and its class-wide sort state. Keys are read from each
// key's own modifiers, so a Ctrl released in another window never sticks.
class CFileListView : public QWidget
{
    Q_OBJECT
public:
    explicit CFileListView(CFileListConfig config, QWidget* parent = nullptr);
    ~CFileListView() override;

    CFileListModel* Model() const { return m_model; }
    CDragDropFileListCtrl* ListCtrl() const { return m_list; }
    CSortArrowHeader* Header() const { return m_header; }
    const CFileListConfig& Config() const;

    // Selected rows ascending; the row both focused and selected (-1 none).
    std::vector<int> SelectedRows() const;
    int FocusedSelectedRow() const;
    // Selects exactly these rows; `current` (when a row) gets the focus and is shown.
    void SelectRows(const std::vector<int>& rows, int current = -1);

    // Carries out a command of the menu or a key; false when the list does
    // not handle it or its enabling rule does not hold now.
    bool RunCommand(int id);
    bool IsCommandEnabled(int id) const;
    bool IsCommandChecked(int id) const;
    // The context menu at a screen point (tests may take it before it opens).
    void ShowContextMenu(const QPoint& globalPos);
    void FillContextMenu(QMenu& menu);

    // Opening a file or folder (the desktop's default); true when a program
    // took it. Tests replace it. The row's path is looked at through the
    // door beside the window's thread, and opened once the look answers: a
    // path that is gone, that nothing opened, or whose disk does not answer
    // is reported in a message box.
    using Opener = std::function<bool(const QString& path)>;
    void SetOpener(Opener opener) { m_opener = std::move(opener); }

    bool IsDragSource() const;
    void SetIsDragSource(bool flag);

    // Drops on the list's control, and on a page that passes the drops
    // around the list to it: true when the list would take this drop (files
    // from anywhere but this list, into a list that takes drops).
    bool WouldTakeDrop(const QDropEvent* event) const;
    // Answers a drag over a page around the list: a copy when the list
    // would take it, else refused.
    void AnswerDrag(QDragMoveEvent* event) const;
    // Adds what was dropped and accepts the drop as a copy; false, leaving
    // the event alone, when the list does not take it.
    bool TakeDrop(QDropEvent* event);

    // The busy cursor over the rows while added paths are read.
    void ShowAdding();

    // Where Tab and Ctrl+Tab take the focus: the widget `next` returns.
    // Without one, or when it returns null, Tab goes on to the next
    // control and Ctrl+Tab to the next tab, as anywhere else.
    using NextFocus = std::function<QWidget*()>;
    void SetNextFocus(NextFocus next) { m_nextFocus = std::move(next); }

signals:
    // A click, right click or key release in the list (lists that are a
    // build's source only).
    void activated();
    // The rows or the selection changed: counts shown elsewhere are stale.
    void countsChanged();
    void buildRequested(bool allItems);
    void pdfSettingsRequested();
    // The menu is about to open (for tests and screenshots).
    void contextMenuAboutToShow(QMenu* menu);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleKey(QKeyEvent* event);
    bool handleTab(QKeyEvent* event);
    int ctrlKeyCommand(int key) const;
    void typeAhead(const QString& text);
    void runSort(int column);
    void addFiles();
    void addFolders();
    void runFilterDialog();
    void openFocused(bool location);
    void openLooked(const QString& path, bool location, CBoundedPathQuery::Kind kind);
    void addChosenFolder(const QString& folder, CBoundedPathQuery::Kind kind);
    // A warning under the window's title: dropped paths whose disk does not
    // answer, told once the drop is read, and the like.
    void showWarning(const QString& text);
    void moveRows(bool up);
    void removeRows();
    void selectFirstRow();
    void showSortArrow(int column, int direction);

    CFileListModel* m_model;
    CDragDropFileListCtrl* m_list;
    CSortArrowHeader* m_header;
    CFileFilterDialog* m_filterDialog = nullptr;
    Opener m_opener;
    NextFocus m_nextFocus;
    // Hands the answers of looks at the disk to the window's thread while
    // the list lives; first to go.
    CDetachedWorkers m_looks{this, CDetachedWorkers::Ending::LeaveTasks};
};
