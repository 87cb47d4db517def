#pragma once

#include "CDragDropFileListView.h"
#include "CPaneView.h"
#include "CShellInvokeBuildingDialog.h"
#include "IBuildFileList.h"

#include <QPointer>



// The file list pane, right in the inner splitter. It answers a build's
// questions about its sources: the list file's entries in the list-file
// start modes, the drag-and-drop list while that list is the build's
// source, else the folder listing. It also gives the status bar its
// counts, and receives the main window's list commands.
class CRightFileListView : public CPaneView, public IBuildFileList
{
    Q_OBJECT

public:
    explicit CRightFileListView(QWidget* parent = nullptr);

    // The list-file start modes: reads the list file; false when it is
    // missing or unreadable.
    bool ShellInvokeBuild(const QString& listFilePath);
    const CShellInvokeBuildingDialog& ShellInvokeList() const { return m_shellInvoke; }
    int GetShellInvokeFileCount() const { return m_shellInvoke.GetFileCount(); }

    void SetUseDragDropList(bool use) { m_useDragDropList = use; }
    bool UsesDragDropList() const { return m_useDragDropList; }
    void SetDragDropListView(CDragDropFileListView* view) { m_dragDropList = view; }

    // The folder listing: its records and the selected ones, in display order.
    void SetFolderItems(const QString& folder, std::vector<DragDropFileItem> items, std::vector<int> selected = {});
    void SetPendingFolder(const QString& folder) { m_pendingFolder = folder; }
    QString PendingFolder() const { return m_pendingFolder; }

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
    DragDropFileItem GetBuildItem(int position) const override;
    QString GetCurrentFolder() const override;
    void Refresh() override;

    // A command of the main window for the list (sort, views, filter,
    // open, move, remove, ...).
    void OnCommand(int id);
    void SetListMode(bool listMode) { m_listMode = listMode; }

    // The view (32816 icons, 32818 small icons, 32820 list, 32822
    // details) and the sorted column (-1 none), for the menus' ticks.
    int GetViewCode() const { return m_viewCode; }
    void SetViewCode(int code) { m_viewCode = code; }
    int GetSortColumn() const { return m_sortColumn; }
    void SetSortColumn(int column) { m_sortColumn = column; }

signals:
    void CommandReceived(int id);
    // The counts changed.
    void CountsChanged();

private:
    bool UsingDragDropList() const;
    int ActiveCount() const;
    const DragDropFileItem& ActiveItem(int position) const;
    std::vector<int> ActiveSelection() const;
    bool IsSource(const DragDropFileItem& item) const;
    quint64 SizeOf(const std::vector<int>& positions) const;

    CShellInvokeBuildingDialog m_shellInvoke;
    bool m_listMode = false;
    bool m_useDragDropList = false;
    QPointer<CDragDropFileListView> m_dragDropList;
    QString m_currentFolder;
    QString m_pendingFolder;
    std::vector<DragDropFileItem> m_folderItems;
    std::vector<DragDropFileItem> m_recursiveItems;
    bool m_recursiveJob = false;
    std::vector<int> m_folderSelection;
    int m_viewCode = 32822;
    int m_sortColumn = -1;
};
