#pragma once

#include "filelists/CFileListView.h"

#include <vector>

// The result list of "Search PDF (Find in Current Folder)": the list
// design with the finder's configuration. It shows copies of the records
// it is handed, so nothing it does touches the Explorer list's records,
// and it never becomes the main window's source nor takes drops.
class CDragDropFileListViewForPDFDocInfoFinder : public CFileListView
{
    Q_OBJECT
public:
    explicit CDragDropFileListViewForPDFDocInfoFinder(QWidget* parent = nullptr);

    // Empties the list; no record of anyone else is touched.
    void ClearDisplayedItems();
    // Shows copies of `source[index]` for each index, in that order, in
    // place of what the list showed.
    void SetItemsFromVector(const std::vector<DragDropFileItem>& source, const std::vector<int>& indexes);
    const std::vector<DragDropFileItem*>& GetDisplayVector() const;

    // Rows less a leading "..", selected rows, and their positions.
    int GetFileCount() const;
    int GetSelectedCount() const;
    std::vector<int> GetSelectedIndexArray() const { return SelectedRows(); }
    std::vector<int> GetAllIndexArray() const;
};
