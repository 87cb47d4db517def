#pragma once

#include "app/lists/IShownFileList.h"

class CFileBrowser;

// The browsed folder as a build's source: the listing's files (its folders
// and ".." never are), through the browser's filter. Without a browser it
// is an empty list of every type.
class CBrowsedFolderBuildList : public IShownFileList
{
public:
    // The browser must outlive its use here.
    void SetBrowser(CFileBrowser* browser) { m_browser = browser; }

    QString GetFileFilter() const override;
    std::vector<int> GetAllItemIndexes() const override;
    std::vector<int> GetSelectedItemIndexes() const override;
    DragDropFileItem GetBuildItem(int position) const override;
    QString GetCurrentFolder() const override;
    void Refresh() override;

    quint64 GetTotalFileSize() const override;
    quint64 GetSelectedFileSize() const override;

private:
    CFileBrowser* m_browser = nullptr;
};
