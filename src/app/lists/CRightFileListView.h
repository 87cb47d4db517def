#pragma once

#include "app/frame/CPaneView.h"
#include "app/listmode/CListFileBuildList.h"
#include "app/listmode/CShellInvokeBuildingDialog.h"
#include "app/lists/CBrowsedFolderBuildList.h"
#include "app/lists/CDragDropBuildList.h"
#include "app/lists/CDragDropFileListView.h"
#include "app/lists/CRecursiveBuildList.h"
#include "engine/job/IBuildFileList.h"
#include "platform/CBoundedPathQuery.h"

#include <memory>
#include <optional>

class CDragDropFileListView;
class CFileBrowser;
class CPDFDocInfoSearchDialog;

// The file list pane, right in the inner splitter: it holds the browser's
// Explorer-like list of the current folder. It keeps the build's sources
// (the list file, the recursive walk, the drag-and-drop list, the browsed
// folder); the hand-off picks one when a job starts, and the pane answers
// a build's questions through it. It also gives the status bar the counts
// of the list it shows, and carries out the main window's list commands.
class CRightFileListView : public CPaneView, public IBuildFileList
{
    Q_OBJECT

public:
    explicit CRightFileListView(QWidget* parent = nullptr);
    ~CRightFileListView() override;

    // Puts the browser's list into the pane; the browser must outlive the
    // pane's use of it.
    void SetBrowser(CFileBrowser* browser);
    CFileBrowser* Browser() const { return m_browser; }

    // The list-file start modes: reads the list file; false when it is
    // missing or unreadable.
    bool ShellInvokeBuild(const QString& listFilePath);
    // The same for a list read already (on a worker thread).
    bool ShellInvokeBuild(const QString& listFilePath, CShellInvokeBuildingDialog::Contents contents);
    const CShellInvokeBuildingDialog& ShellInvokeList() const { return m_shellInvoke; }
    int GetShellInvokeFileCount() const { return m_shellInvoke.GetFileCount(); }

    // The drag-and-drop list is the list shown, and the build's source
    // unless the hand-off picks another, while `use` is set and it has a view.
    void SetUseDragDropList(bool use);
    bool UsesDragDropList() const { return m_useDragDropList; }
    void SetDragDropListView(CDragDropFileListView* view);

    // The sources. The list shown is the browsed folder or the drag-and-drop list.
    IShownFileList& ShownList() const { return *m_shown; }
    CRecursiveBuildList& RecursiveSource() { return m_recursive; }
    CListFileBuildList& ListFileSource() { return m_listFile; }
    // The source the build's questions go to while a job runs (nullptr:
    // the list shown).
    void SetBuildSource(IBuildFileList* source) { m_buildSource = source; }

    // The folder the next navigation heads for: the tree's selection
    // lists only that folder (empty: Computer); `known` is what the door
    // already said of it.
    void SetPendingFolder(const QString& folder, std::optional<CBoundedPathQuery::Kind> known = std::nullopt);
    QString PendingFolder() const;

    // The counts of the active source list, for the status bar. Folders
    // are not counted.
    int GetTotalFileCount() const;
    int GetSelectedFileCount() const;
    QString GetTotalSizeText() const;
    QString GetSelectedSizeText() const;

    // Recursive building: walks the current folder (all) or the selected
    // listing entries in the "Recursive Building" dialog and keeps what it
    // found for the next job. False, after a warning, when no folder is
    // shown: no build follows.
    bool RunRecursiveReading(bool allItems, QWidget* owner);
    void SetRecursiveItems(std::vector<DragDropFileItem> items) { m_recursive.SetItems(std::move(items)); }
    int GetRecursiveItemCount() const { return m_recursive.GetItemCount(); }

    // IBuildFileList: the build's source answers.
    QString GetFileFilter() const override { return BuildSource().GetFileFilter(); }
    bool IsRecursiveBuildingOn() const override { return BuildSource().IsRecursiveBuildingOn(); }
    std::vector<int> GetRecursiveAllIndexes() const override { return BuildSource().GetRecursiveAllIndexes(); }
    std::vector<int> GetRecursiveSelectedIndexes() const override
    {
        return BuildSource().GetRecursiveSelectedIndexes();
    }
    void FreeRecursiveItems() override { BuildSource().FreeRecursiveItems(); }
    std::vector<int> GetAllItemIndexes() const override { return BuildSource().GetAllItemIndexes(); }
    std::vector<int> GetSelectedItemIndexes() const override { return BuildSource().GetSelectedItemIndexes(); }
    std::vector<int> GetShellInvokeItemIndexes() const override { return BuildSource().GetShellInvokeItemIndexes(); }
    QString GetListReadingReport() const override { return BuildSource().GetListReadingReport(); }
    DragDropFileItem GetBuildItem(int position) const override { return BuildSource().GetBuildItem(position); }
    QString GetCurrentFolder() const override { return BuildSource().GetCurrentFolder(); }
    int GetActiveFileList() const override { return BuildSource().GetActiveFileList(); }
    void Refresh() override;

    // A command of the main window for the list (sort, views, filter,
    // open, up, go, file-manager commands, ...).
    void OnCommand(int id);
    // Ctrl+F: "Search PDF (Find in Current Folder)" over the
    // browsed folder's listing, run modally.
    void OnSearchPDF();
    // The "Show PDF Only" button's state.
    void SetShowPDFOnly(bool on);

    // The view code (ListCmd::kViewCodes) and the sorted column (-1
    // none), for the menus' ticks.
    int GetViewCode() const;
    void SetViewCode(int code);
    int GetSortColumn() const;

signals:
    void CommandReceived(int id);
    // The counts changed.
    void CountsChanged();
    // A command the list's own menus and keys send to the main window.
    void MainFrameCommand(int id);

private:
    IBuildFileList& BuildSource() const { return m_buildSource ? *m_buildSource : *m_shown; }
    void ShowList(IShownFileList* list);
    // The listing's selected rows, folders included, ".." left out.
    std::vector<DragDropFileItem> SelectedListingEntries() const;
    void SortByFirstSortedColumn();

    CShellInvokeBuildingDialog m_shellInvoke;
    CFileBrowser* m_browser = nullptr;
    CBrowsedFolderBuildList m_browsedFolder;
    CDragDropBuildList m_dragDropList{m_browsedFolder};
    CRecursiveBuildList m_recursive;
    CListFileBuildList m_listFile{m_shellInvoke};
    bool m_useDragDropList = false;
    IShownFileList* m_shown = &m_browsedFolder;
    IBuildFileList* m_buildSource = nullptr;
    std::unique_ptr<CPDFDocInfoSearchDialog> m_searchDialog;
};
