/*
 * Feeds the finder's result list by forwarding to the model of the base list view, and answers
 * questions about its rows; positions run from 0 in row order, and a leading ".." row counts as a
 * position but not as a file.
 */
#include "filelists/CDragDropFileListViewForPDFDocInfoFinder.h"

#include "filelists/CFileListModel.h"

#include <numeric>

CDragDropFileListViewForPDFDocInfoFinder::CDragDropFileListViewForPDFDocInfoFinder(QWidget* parent)
    : CFileListView(CFileListConfig::DocInfoFinderResults(), parent)
{
}

void CDragDropFileListViewForPDFDocInfoFinder::ClearDisplayedItems()
{
    Model()->Clear();
}

void CDragDropFileListViewForPDFDocInfoFinder::SetItemsFromVector(const std::vector<DragDropFileItem>& source,
                                                                  const std::vector<int>& indexes)
{
    Model()->SetItemsFromVector(source, indexes);
}

const std::vector<DragDropFileItem*>& CDragDropFileListViewForPDFDocInfoFinder::GetDisplayVector() const
{
    return Model()->DisplayOrder();
}

int CDragDropFileListViewForPDFDocInfoFinder::GetFileCount() const
{
    const int rows = Model()->rowCount();
    // `rows > 0` is tested first so that Item(0) is not asked of an empty list; five rows starting
    // with ".." give 4.
    return rows > 0 && Model()->Item(0).FileName == QStringLiteral("..") ? rows - 1 : rows;
}

int CDragDropFileListViewForPDFDocInfoFinder::GetSelectedCount() const
{
    return int(SelectedRows().size());
}

std::vector<int> CDragDropFileListViewForPDFDocInfoFinder::GetAllIndexArray() const
{
    std::vector<int> rows(size_t(Model()->rowCount()));
    std::iota(rows.begin(), rows.end(), 0);
    return rows;
}
