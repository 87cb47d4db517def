/*
 * Adapts the ready-made DocInfoFinderResults configuration for a results list, then fills and
 * empties that list through its model.
 */
#include "tools/CDragDropFileListViewForPDFDocInfoFinderAdvancedFindResults.h"

#include "filelists/CFileListModel.h"

namespace {

FileListSortState& resultsSortState()
{
    static FileListSortState state(10);
    return state;
}

} // namespace

CFileListConfig CDragDropFileListViewForPDFDocInfoFinderAdvancedFindResults::Configuration()
{
    CFileListConfig config = CFileListConfig::DocInfoFinderResults();
    // These settings must follow the line above, which sets the whole config.
    config.Name = QStringLiteral("DocInfoFinderAdvancedResultsCtrl");
    config.SortState = &resultsSortState();
    config.OwnsRecords = true;
    config.FlatFrame = false;
    // Inserted, not assigned, so the commands already handled are kept.
    config.Handled.insert(ListCmd::FilterOptions);
    return config;
}

CDragDropFileListViewForPDFDocInfoFinderAdvancedFindResults::
    CDragDropFileListViewForPDFDocInfoFinderAdvancedFindResults(QWidget* parent)
    : CFileListView(Configuration(), parent)
{
}

void CDragDropFileListViewForPDFDocInfoFinderAdvancedFindResults::AppendResults(const QList<DragDropFileItem>& results)
{
    // Nothing is emptied first: a search that should start afresh needs ClearResults before it.
    Model()->AddCopies(results);
}

void CDragDropFileListViewForPDFDocInfoFinderAdvancedFindResults::ClearResults()
{
    Model()->Clear();
}
