#pragma once

#include "filelists/CFileListView.h"

#include <QStringList>

// The folder list of the "PDF Document Info Finder" page: the list design
// with folder records only (full path and last-modified time), its own
// sort state, menu 1243 and drops that add dropped folders once. Folders
// compare by their canonical path, case included; a mounted volume's root
// is a drive root and shows no time.
class CDragDropFileListViewForPDFDocInfoFinderAdvancedFindInFolderList : public CFileListView
{
    Q_OBJECT
public:
    static constexpr int kListId = 109;
    static constexpr int kMenuId = 1243;

    explicit CDragDropFileListViewForPDFDocInfoFinderAdvancedFindInFolderList(QWidget* parent = nullptr);

    // Adds the folder unless it cannot be listed or the list holds it
    // (also when it was only removed from the display). Returns at once:
    // the folder is looked at beside the window, as a dropped one
    // (Model()->IsAdding() until it has come); one whose disk does not
    // answer is told as such.
    void AddFolderIfNew(const QString& path);
    // The displayed folders, in display order.
    QStringList ListedFolders() const;

    static CFileListConfig Configuration();
};
