#pragma once

#include "engine/sources/DragDropFileItem.h"

#include <QString>

#include <atomic>
#include <functional>
#include <vector>

// The recursive walk of a build's sources: every regular file of a folder
// and of the folders below it, as CFolderWalker finds them (depth first in
// name order, each folder's files before its subfolders, dot names left
// out, each folder entered once, the depth bounded). Touches no widget: it
// runs on a worker over a snapshot taken on the GUI thread. What cannot be
// read is reported, never dropped.
class CRecursiveFileWalker
{
public:
    // Called for every file taken, with the number taken so far.
    using Progress = std::function<void(const QString& path, int total)>;
    // Called for every file or folder that could not be taken, and why: a
    // file as its folder's path (with its "/") and its name, a folder as
    // its path and an empty name. The folder's path is the walk's own: a
    // deep tree's files are named without a copy of it each.
    using NotRead = std::function<void(const QString& folder, const QString& name, const QString& reason)>;

    // Folder records among `roots` are walked; file records are taken as
    // they are (rotation kept). Stops at the next file once `cancel` is
    // set; what was taken until then is returned.
    static std::vector<DragDropFileItem> Walk(const std::vector<DragDropFileItem>& roots,
                                              const std::atomic<bool>& cancel, const Progress& progress = {},
                                              const NotRead& notRead = {});
};
