#pragma once

#include "engine/job/IBuildFileList.h"

class CShellInvokeBuildingDialog;

// The entries of a list file the file manager wrote, as a build's source:
// every entry is chosen, of every type, and what could not be read is
// reported in the build's closing message.
class CListFileBuildList : public IBuildFileList
{
public:
    // `list` must outlive this source.
    explicit CListFileBuildList(const CShellInvokeBuildingDialog& list);

    QString GetFileFilter() const override;
    std::vector<int> GetAllItemIndexes() const override;
    std::vector<int> GetSelectedItemIndexes() const override { return GetAllItemIndexes(); }
    std::vector<int> GetShellInvokeItemIndexes() const override { return GetAllItemIndexes(); }
    QString GetListReadingReport() const override;
    DragDropFileItem GetBuildItem(int position) const override;
    QString GetCurrentFolder() const override;
    void Refresh() override { }

private:
    const CShellInvokeBuildingDialog& m_list;
};
