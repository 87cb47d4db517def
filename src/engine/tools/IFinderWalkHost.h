#pragma once

#include "engine/sources/DragDropFileItem.h"

#include <QString>

#include <vector>

// What the folder walk of a document-information search needs of the
// search that runs it. Called on the walk's thread.
class IFinderWalkHost
{
public:
    virtual ~IFinderWalkHost() = default;

    // Before each folder and each file: waits while the search is paused;
    // true when it is cancelled.
    virtual bool CheckCancelled() = 0;
    // Listed folder `index` (from 0) of `count` starts.
    virtual void ListedFolderStarted(int index, int count) = 0;
    virtual void FolderEntered(const QString& path) = 0;
    // A file was recorded; `total` counts the files of the whole search.
    virtual void FileFound(const QString& name, unsigned total) = 0;
    // Hands over a batch (records in found order, their information read)
    // and returns when the turn comes back, the batch then emptied.
    virtual void HandOver(std::vector<DragDropFileItem>& batch) = 0;
};
