#pragma once

#include "CDragDropFileListView.h"
#include "CPaneView.h"
#include "CShellInvokeBuildingDialog.h"
#include "engine/job/IBuildFileList.h"

#include <QPointer>

#include <memory>

class CFileBrowser;
class CPDFDocInfoSearchDialog;

// The file list pane, right in the inner splitter: it holds the browser's
// Explorer-like list of the current folder. It answers a build's questions
// about its sources: the list file's entries in the list-file start modes,
// the drag-and-drop list while that list is the build's source, else the
// browsed folder. It also gives the status bar its counts, and carries out
// the main window's list commands.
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

    void SetUseDragDropList(bool use) { m_useDragDropList = use; }
    bool UsesDragDropList() const { return m_useDragDropList; }
    void SetDragDropListView(CDragDropFileListView* view) { m_dragDropList = view; }

    // The folder the next navigation heads for: the tree's selection
    // lists only that folder (empty: Computer).
    void SetPendingFolder(const QString& folder);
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
    void SetRecursiveItems(std::vector<DragDropFileItem> items);
    int GetRecursiveItemCount() const { return int(m_recursiveItems.size()); }

    // IBuildFileList
    QString GetFileFilter() const override;
    bool IsRecursiveBuildingOn() const override { return m_recursiveJob; }
    std::vector<int> GetRecursiveAllIndexes() const override;
    std::vector<int> GetRecursiveSelectedIndexes() const override { return GetRecursiveAllIndexes(); }
    void FreeRecursiveItems() override;
    std::vector<int> GetAllItemIndexes() const override;
    std::vector<int> GetSelectedItemIndexes() const override;
    std::vector<int> GetShellInvokeItemIndexes() const override;
    QString GetListReadingReport() const override;
    DragDropFileItem GetBuildItem(int position) const override;
    QString GetCurrentFolder() const override;
    void Refresh() override;

    // A command of the main window for the list (sort, views, filter,
    // open, up, go, file-manager commands, ...).
    void OnCommand(int id);
    // Ctrl+F: "Search PDF (Find in Current Folder)" over the
    // browsed folder's listing, run modally.
    void OnSearchPDF();
    // The "Show PDF Only" button's state.
    void SetShowPDFOnly(bool on);
    void SetListMode(bool listMode) { m_listMode = listMode; }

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
    bool UsingDragDropList() const { return m_useDragDropList && m_dragDropList; }
    // The listing's selected rows, folders included, ".." left out.
    std::vector<DragDropFileItem> SelectedListingEntries() const;
    quint64 SizeOf(const std::vector<int>& positions) const;
    void SortByFirstSortedColumn();

    CShellInvokeBuildingDialog m_shellInvoke;
    bool m_listMode = false;
    bool m_useDragDropList = false;
    QPointer<CDragDropFileListView> m_dragDropList;
    CFileBrowser* m_browser = nullptr;
    std::unique_ptr<CPDFDocInfoSearchDialog> m_searchDialog;
    std::vector<DragDropFileItem> m_recursiveItems;
    bool m_recursiveJob = false;
};
