#pragma once

#include "platform/ShellItemIdList.h"

#include <QPersistentModelIndex>
#include <QTreeView>

class CFolderTreeProxy;
class CShellItemModel;

// The folder tree: the desktop with Home, Computer and "/", each folder's
// subfolders listed in the background when it is first expanded (a folder
// that does not answer stays closed, marked " (not responding)"). It reports
// the folder the user selects; SelectPath walks to a folder, waiting for
// each level to arrive.
class CFolderTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit CFolderTreeView(CShellItemModel* model, QWidget* parent = nullptr);
    ~CFolderTreeView() override;

    // Selects the folder of `path`, or Computer for an empty path, once the
    // tree has reached it; a folder made since its parent was listed is
    // found by listing the parent again. A path that cannot be reached shows
    // "Path "…" is not accessible" and selects the last folder reached.
    void SelectPath(const QString& path);
    // Whether a SelectPath is still walking.
    bool IsSelecting() const { return !m_target.IsDesktop(); }

    CShellItemModel* ShellModel() const { return m_model; }
    CFolderTreeProxy* Proxy() const { return m_proxy; }
    // The shell model's index of the selected folder.
    QModelIndex CurrentSourceIndex() const;

signals:
    // A folder was selected (by the user or by SelectPath); a source index.
    void folderSelected(const QModelIndex& sourceIndex);
    // A SelectPath ended, found or not.
    void selectPathFinished(bool found);
    // The user clicked or pressed a key in the tree: a pending folder no longer applies.
    void userActed();
    void refreshRequested();
    // Files were dropped on the tree: show the first one's place
    // (CFileDragDrop::NavigationTarget), once looked at.
    void dropNavigateRequested(const QString& dropped);
    // Tab was pressed in the tree: the focus goes on to the next pane.
    void tabPressed();
    // The user asked for the tree's menu at a folder (a source index) at a global position.
    void contextMenuRequestedAt(const QModelIndex& sourceIndex, const QPoint& globalPos);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void continueSelect();
    void finishSelect(const QModelIndex& sourceIndex, bool found);
    void folderLoaded(const QModelIndex& sourceIndex);
    // Scrolls sideways so that the folder's name is in sight.
    void showName(const QModelIndex& index);
    // A folder whose first listing waits on a volume that does not answer
    // stays closed, its expand button kept to try again; it opens as any
    // other once the listing has ended. A proxy index.
    void closeLaterIfNotResponding(const QModelIndex& index);
    // Whether the folder has not been listed and waits on such a volume.
    bool waitsUnlisted(const QModelIndex& index) const;

    CShellItemModel* m_model;
    CFolderTreeProxy* m_proxy;
    ShellItemIdList m_target; // the address SelectPath walks to; the desktop when idle
    QString m_targetPath;
    QPersistentModelIndex m_waitingFor; // the folder whose listing the walk waits for
    quint64 m_mergedSerial = 0; // the folder this walk has listed again, once
};
