/*
 * Gathers the records of folder and file roots into one vector, in the order of the roots. Folders
 * go through CFolderWalker, whose file callback builds each record from the file's stat data; file
 * roots are taken directly. Both end in the same lambda, so they are counted and reported alike.
 */
#include "app/lists/CRecursiveFileWalker.h"

#include "engine/sources/FileRecord.h"
#include "platform/CFolderWalker.h"
#include "platform/ShellNamespace.h"

#include <utility>

std::vector<DragDropFileItem> CRecursiveFileWalker::Walk(const std::vector<DragDropFileItem>& roots,
                                                         const std::atomic<bool>& cancel, const Progress& progress,
                                                         const NotRead& notRead)
{
    std::vector<DragDropFileItem> records;
    const auto take = [&](DragDropFileItem item) {
        item.IconIndex = -1;
        records.push_back(std::move(item));
        // The item has been moved from by now, so the path is read from the stored record.
        if (progress)
            progress(records.back().FullPath, int(records.size()));
    };
    CFolderWalker::Options options;
    options.statEveryFile = true; // a record holds the size and time
    CFolderWalker walker(options, {[&cancel] { return cancel.load(); },
                                   {},
                                   [&](const CFolderWalker::File& file) {
                                       take(FileRecord::FromStat(file.folder, file.name, *file.info, file.link));
                                   },
                                   notRead});
    for (const DragDropFileItem& root : roots) {
        // The walker gets the flag too, but file roots never pass through it.
        if (cancel.load())
            break;
        if (root.Attributes & ShellAttributes::kFolder)
            walker.Walk(root.FullPath);
        else
            take(root);
    }
    return records;
}
