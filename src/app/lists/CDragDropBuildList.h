#pragma once

#include "app/lists/IShownFileList.h"

#include <QPointer>

class CDragDropFileListView;

// The drag-and-drop list as a build's source: every row is a source,
// folder records too, through the list's own filter. The folder it builds
// into by default is the browsed folder's, which `folder` answers.
class CDragDropBuildList : public IShownFileList
{
public:
    // `folder` must outlive this list.
    explicit CDragDropBuildList(IBuildFileList& folder);

    void SetView(CDragDropFileListView* view) { m_view = view; }
    bool HasView() const { return !m_view.isNull(); }

    QString GetFileFilter() const override;
    std::vector<int> GetAllItemIndexes() const override;
    std::vector<int> GetSelectedItemIndexes() const override;
    DragDropFileItem GetBuildItem(int position) const override;
    QString GetCurrentFolder() const override { return m_folder.GetCurrentFolder(); }
    int GetActiveFileList() const override { return ActiveFileListDragDrop; }
    // The browsed folder may hold what a build wrote.
    void Refresh() override { m_folder.Refresh(); }

    quint64 GetTotalFileSize() const override { return SizeOf(GetAllItemIndexes()); }
    quint64 GetSelectedFileSize() const override { return SizeOf(GetSelectedItemIndexes()); }

private:
    quint64 SizeOf(const std::vector<int>& positions) const;

    IBuildFileList& m_folder;
    QPointer<CDragDropFileListView> m_view;
};
