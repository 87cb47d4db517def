#pragma once

#include "engine/job/IBuildFileList.h"

// The records a recursive walk found, as the coming job's source: the job
// takes them all, whichever files were chosen, and frees them once it has
// its copies. Its filter and folder are those of the list the walk
// started from.
class CRecursiveBuildList : public IBuildFileList
{
public:
    // The list shown when the walk ran; it must outlive its use here.
    void SetShownList(IBuildFileList* shown) { m_shown = shown; }
    void SetItems(std::vector<DragDropFileItem> items);
    int GetItemCount() const { return int(m_items.size()); }

    QString GetFileFilter() const override { return m_shown->GetFileFilter(); }
    std::vector<int> GetAllItemIndexes() const override { return m_shown->GetAllItemIndexes(); }
    std::vector<int> GetSelectedItemIndexes() const override { return m_shown->GetSelectedItemIndexes(); }
    bool IsRecursiveBuildingOn() const override { return m_holdsItems; }
    std::vector<int> GetRecursiveAllIndexes() const override;
    std::vector<int> GetRecursiveSelectedIndexes() const override { return GetRecursiveAllIndexes(); }
    void FreeRecursiveItems() override;
    DragDropFileItem GetBuildItem(int position) const override { return m_items.at(size_t(position)); }
    QString GetCurrentFolder() const override { return m_shown->GetCurrentFolder(); }
    // The walk reads the browsed folder, whichever list had the focus.
    int GetActiveFileList() const override { return ActiveFileListExplorer; }
    void Refresh() override { m_shown->Refresh(); }

private:
    IBuildFileList* m_shown = nullptr;
    std::vector<DragDropFileItem> m_items;
    bool m_holdsItems = false;
};
