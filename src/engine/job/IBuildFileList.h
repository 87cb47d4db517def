#pragma once

#include "engine/settings/PDFSettingsSnapshot.h"
#include "engine/sources/DragDropFileItem.h"

#include <QString>

#include <vector>

// What the main window's file list offers a build: its filter, the
// positions of the chosen files and their records. Called on the GUI thread
// only; a job copies what it needs when it starts.
class IBuildFileList
{
public:
    virtual ~IBuildFileList() = default;

    // The extension list of the types the active list shows (all seven
    // lists when it shows every file).
    virtual QString GetFileFilter() const = 0;

    // Positions of all files, or of the selected files, of the active list
    // (the list-file entries in the list-file modes), in list order.
    virtual std::vector<int> GetAllItemIndexes() const = 0;
    virtual std::vector<int> GetSelectedItemIndexes() const = 0;
    // The entries a list file handed a build; only a list file has any.
    virtual std::vector<int> GetShellInvokeItemIndexes() const { return {}; }

    // Recursive building: while it holds records walked for the coming
    // job, the job takes them (all of them, whichever files were chosen),
    // and frees them once it has its copies, so no later job or search
    // sees them.
    virtual bool IsRecursiveBuildingOn() const { return false; }
    virtual std::vector<int> GetRecursiveAllIndexes() const { return {}; }
    virtual std::vector<int> GetRecursiveSelectedIndexes() const { return {}; }
    virtual void FreeRecursiveItems() { }

    // In the list-file modes: what the list file held that could not be
    // read, for the build's closing message; empty when nothing.
    virtual QString GetListReadingReport() const { return {}; }

    // The record of the build source at a position returned above.
    virtual DragDropFileItem GetBuildItem(int position) const = 0;

    // The folder the list shows.
    virtual QString GetCurrentFolder() const = 0;

    // Which of the main window's lists the sources come from
    // (ActiveFileList): the build writes where that list's destination
    // settings say.
    virtual int GetActiveFileList() const { return ActiveFileListExplorer; }

    // Reads the current folder again, keeping the focused item.
    virtual void Refresh() = 0;
};
