#pragma once

#include "browser/CFileListContextMenu.h"
#include "browser/CFolderWatcher.h"
#include "engine/job/IBuildFileList.h"

#include "platform/CBoundedPathQuery.h"
#include "platform/CPathLookReplies.h"

#include <QObject>
#include <QPersistentModelIndex>
#include <QSet>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CAddressBar;
class CExplorerListView;
class CFileFilterDialog;
class CFolderListingModel;
class CFolderTreeView;
class CFileOperationsJob;
class CFileOperationsProgress;
class CPasteJob;
class QMenu;
class QProgressDialog;
class CShellItemModel;
class QWidget;

// Joins the folder tree, the Explorer-like list and the address bar: every
// navigation sets the pending folder and asks the tree to select it; the
// tree's selection lists a folder only when no navigation is pending or it
// is the pending folder. What a folder is, is looked at through the door
// while the window goes on answering: a navigation, F5, the user's choice
// in the tree and the address bar's Go each start a visit, the folder shown
// stays (with a busy cursor) until the visit's look answers, and a look of
// a visit that a later one replaced is not acted on. Also carries out the list's requests (open, up,
// refresh, rename, trash, new folder), follows changes on disk, keeps the
// filter, the view mode and the address history in the profile, and answers
// a build's questions about its files.
class CFileBrowser : public QObject, public IBuildFileList
{
    Q_OBJECT
public:
    explicit CFileBrowser(QObject* parent = nullptr);
    ~CFileBrowser() override;

    CShellItemModel* Model() const { return m_model; }
    CFolderTreeView* Tree() const { return m_tree.get(); }
    CExplorerListView* List() const { return m_list.get(); }
    CFolderListingModel* Listing() const { return m_listing; }
    CAddressBar* AddressBar() const { return m_address.get(); }
    CFileFilterDialog* FilterDialog() const { return m_filterDialog.get(); }

    // Removes the rows the filter hides: at once when the folder shown has
    // arrived whole, else as soon as it has (after a refresh).
    void ApplyFilterWhenLoaded();
    // Shows a folder, or Computer for an empty path, through the tree; a
    // file's path shows its folder with the file selected. Returns at once:
    // the path is looked at first.
    void Navigate(const QString& path);
    // Shows where a drop of `dropped` leads (CFileDragDrop::NavigationTarget),
    // as a visit of its own; returns at once.
    void NavigateToDropped(const QString& dropped);
    // Whether a visit waits for its look (the address bar's too): the
    // folder shown is the one before.
    bool IsLooking() const;
    // The folder a navigation is heading for (nullopt when none; "" is Computer).
    std::optional<QString> PendingFolder() const { return m_pending; }
    // Starts a visit that the caller's SelectPath walks to. `known`: what
    // the door already said of the folder, so that showing it asks no more.
    void SetPendingFolder(std::optional<QString> folder, std::optional<CBoundedPathQuery::Kind> known = std::nullopt);

    void OpenRow(int row);
    void GoUp();
    // F5: lists the folder afresh (the nearest existing one when it is gone),
    // keeping the focused name; once the door has said which that is.
    void RefreshAll();
    void RenameRow(int row, const QString& newName);
    // Moves the selected entries to the trash after asking; ".." never.
    void TrashSelection();
    void NewFolder();
    void RunFilterOptions();
    void SetShowPdfOnly(bool on);

    // The selection (not "..") to the clipboard, for copying or moving.
    void CopySelection(bool cut);
    // The clipboard's files into a folder (the shown one by default), on a
    // worker with progress and Cancel.
    void Paste(const QString& folder = QString());
    CPasteJob* ActivePaste() const { return m_paste.get(); }
    // New Folder, Rename and Move to Trash run as jobs; those not ended yet,
    // the last one started last.
    const std::vector<std::unique_ptr<CFileOperationsProgress>>& RunningOperations() const { return m_operations; }
    void OpenWith(int row);
    // "Properties" of every selected row but "..", in one dialog.
    void ShowProperties();

    // Carries out a command id of the menus or the main window (file-manager
    // actions, new folder, properties, copy, sort, view, refresh, …); false when the
    // browser has no such command.
    bool RunCommand(int id);
    CFileListContextMenu::State ListMenuState() const;
    // Fills the menus as the user sees them; the tree's for a folder (a source index).
    void BuildListMenu(QMenu& menu) const;
    void BuildTreeMenu(QMenu& menu, const QModelIndex& folder);

    // Restored at start and saved at close: filter, view mode, address history.
    void LoadState();
    void SaveState() const;

    // The status bar's counts.
    int SelectedFileCount() const;
    quint64 SelectedFileSize() const;

    // IBuildFileList
    QString GetFileFilter() const override;
    std::vector<int> GetAllItemIndexes() const override;
    std::vector<int> GetSelectedItemIndexes() const override;
    DragDropFileItem GetBuildItem(int position) const override;
    QString GetCurrentFolder() const override;
    void Refresh() override { RefreshAll(); }

signals:
    // Tab in the folder tree, when the window has a pane to go to (else the
    // focus goes to the file list).
    void treeTabPressed();
    // A folder (or Computer, "") is shown and its first rows are there.
    void folderShown(const QString& path);
    // The listing or the selection changed: the counts may differ.
    void countsChanged();
    // A command the main window carries out (PDF settings, builds, Search PDF).
    void mainFrameCommand(int id);
    void pasteFinished();
    // A New Folder, Rename or Move to Trash ended and its outcome was shown.
    void operationFinished();

private:
    // Navigate, with what the caller already found the path to be.
    void navigate(const QString& path, std::optional<CBoundedPathQuery::Kind> known);
    // A visit starts: the looks of earlier ones are not acted on; `looking`:
    // it waits for a look. Returns its number.
    quint64 beginVisit(bool looking);
    // The look of `visit` answered: false when a later visit replaced it.
    bool lookAnswered(quint64 visit);
    void showBusy();
    // The navigation's look answered: the tree walks to the folder.
    void headFor(QString target, CBoundedPathQuery::Kind kind);
    void folderSelected(const QModelIndex& sourceIndex);
    // Looks at the folder the tree selected, then shows it, for `visit`.
    void lookThenShow(const QModelIndex& sourceIndex, const QString& path, quint64 visit);
    void showFolder(const QModelIndex& sourceIndex, const QString& path, CBoundedPathQuery::Kind kind);
    void listingLoaded();
    void applyFilter();
    // Watches a folder the list or the tree shows; a watch goes once no
    // longer shown.
    void watch(const QString& folder);
    void watch(const QString& folder, CBoundedPathQuery::Kind kind);
    void unwatchUnshown(const QString& folder);
    bool isShown(const QString& folder) const;
    // Calls `call` with the path of `top` (none: the tree's root) and of
    // every folder open below it that the tree shows when `top` is open.
    void forOpenFolders(const QModelIndex& top, const std::function<void(const QString&)>& call) const;
    void mergeChangedFolders();
    // The shown folder changed on disk: merged while it stands, else left.
    void mergeShownFolder(const QString& path);
    // The shown folder has gone from the disk: its nearest existing parent
    // is shown instead (Computer when none is), unless a visit is under way.
    void showNearestExisting(const QString& gone);
    QModelIndex loadedIndexOfPath(const QString& path) const;
    void showError(const QString& text, const QString& caption = QStringLiteral("Error"));
    void copyFilterFromDialog();
    void trashPaths(const QStringList& paths);
    void makeNewFolder(const QString& folder);
    // Runs a write as a job with its progress; `ended` acts on its outcome
    // after the user was told it.
    void runOperation(std::unique_ptr<CFileOperationsJob> job, std::function<void(const CFileOperationsJob&)> ended);
    // Lists `folder` again where the list or the tree shows it.
    void mergeFolderOf(const QString& folder);
    QStringList selectedPaths() const;
    bool runFileManagerAction(int id, const QStringList& paths, bool fromList, int row);
    bool runSortOrViewCommand(int id);
    void showMenu(QMenu& menu, const QPoint& globalPos, bool fromTree);
    void pasteEnded();

    CShellItemModel* m_model;
    CFolderListingModel* m_listing;
    std::unique_ptr<CFolderTreeView> m_tree;
    std::unique_ptr<CExplorerListView> m_list;
    std::unique_ptr<CAddressBar> m_address;
    std::unique_ptr<CFileFilterDialog> m_filterDialog;
    std::optional<QString> m_pending;
    quint64 m_visits = 0; // the number of the latest visit
    bool m_looking = false; // whether it waits for its look
    quint64 m_walkVisit = 0; // the visit the tree's SelectPath walks for
    QPersistentModelIndex m_lookedAt; // the folder the tree selected, while it is looked at
    // What the folder a navigation heads for was found to be: asked once
    // per visit, for the address bar and the watch too.
    std::optional<std::pair<QString, CBoundedPathQuery::Kind>> m_visit;
    // The same answer for the tree's expansion of the folder just shown,
    // which follows its selection.
    std::optional<std::pair<QString, CBoundedPathQuery::Kind>> m_shownVisit;
    QString m_selectAfterLoad; // the name to focus once the shown folder has arrived
    bool m_editAfterLoad = false; // and to start renaming it
    // The folder a refresh lists again and the names selected in it.
    std::pair<QString, QStringList> m_keepSelected;
    bool m_filterAfterLoad = false; // the filter is to be applied once the shown folder has arrived
    CFolderWatcher m_watcher;
    QString m_watchedShown; // the folder watched as the one the list shows
    QSet<QString> m_watched; // folders watched, or looked at to be
    QSet<QString> m_changed;
    QTimer m_mergeTimer;
    QTimer m_countsTimer;
    std::unique_ptr<CPasteJob> m_paste;
    std::unique_ptr<QProgressDialog> m_pasteProgress;
    QString m_pasteFolder;
    std::vector<std::unique_ptr<CFileOperationsProgress>> m_operations;
    QString m_treeMenuPath; // the folder the tree's menu was opened for
    CPathLookReplies m_looks{this}; // last: cut off before the rest goes
};
