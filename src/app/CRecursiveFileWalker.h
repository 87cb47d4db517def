#pragma once

#include "DragDropFileItem.h"

#include <QString>

#include <atomic>
#include <functional>
#include <vector>

// The recursive walk of a build's sources: every file of a folder and of
// the folders below it, depth first in the order the disk lists them
// (each folder's files before its subfolders), dot names left out. A
// folder is never entered twice, so links that loop end. Touches no
// widget: it runs on a worker over a snapshot taken on the GUI thread.
class CRecursiveFileWalker
{
public:
    // Called for every file taken, with the number taken so far.
    using Progress = std::function<void(const QString& path, int total)>;

    // Folder records among `roots` are walked; file records are taken as
    // they are (rotation kept). Stops at the next file once `cancel` is
    // set; what was taken until then is returned.
    static std::vector<DragDropFileItem> Walk(const std::vector<DragDropFileItem>& roots,
                                              const std::atomic<bool>& cancel, const Progress& progress = {});
};
