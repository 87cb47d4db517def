#pragma once

#include "filelists/CFileListView.h"

#include <QList>

// The result list of the "PDF Document Info Finder" page: the list design
// with the ten PDF columns, its own sort state, menu 1242 and no drops.
// A search appends each turn's matches as records of its own, with the
// information the search read (no file is opened again).
class CDragDropFileListViewForPDFDocInfoFinderAdvancedFindResults : public CFileListView
{
    Q_OBJECT
public:
    static constexpr int kListId = 108;
    static constexpr int kMenuId = 1242;

    explicit CDragDropFileListViewForPDFDocInfoFinderAdvancedFindResults(QWidget* parent = nullptr);

    // After the rows shown, in the order given; an earlier sort is not applied again.
    void AppendResults(const QList<DragDropFileItem>& results);
    void ClearResults();

    static CFileListConfig Configuration();
};
