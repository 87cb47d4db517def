#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <set>
#include <sys/types.h>
#include <utility>

struct stat;

// The walk of folder trees that finds files: each folder's files in name
// order (by their bytes), then its subfolders the same way, depth first;
// names that start with a dot are passed over. Touches no widget: it runs
// on a worker.
//
// Each folder is opened from its parent's descriptor and the path is built
// as the walk descends, so the work grows with the number of entries, not
// with their depth, and no recursion is needed. Links are followed, but a
// folder (device, inode) is entered at most once by one walker, over all
// the trees it walks, so link loops end and a folder named twice gives its
// files once; no folder more than kMaxDepth deep is entered. What cannot
// be taken is named to NotRead, never taken half: a folder that cannot be
// opened or listed, a folder nested too deeply, an entry whose kind cannot
// be asked (a broken link), and a file whose path is longer than the
// system lets a program open by its path.
class CFolderWalker
{
public:
    static constexpr int kMaxDepth = 32768;

    enum class Takes {
        RegularFiles, // a FIFO, socket or device is passed over
        EveryNonFolder,
    };

    struct Options {
        Takes takes = Takes::RegularFiles;
        bool recursive = true; // false: the files of the root folder only
        // Asks stat of every file taken; otherwise only where the listing
        // does not tell the kind (a link, or a file system that does not say).
        bool statEveryFile = false;
    };

    // A file taken: its folder's path (ending in "/"), its name's bytes,
    // whether the folder lists it as a link, and what stat says of it
    // (through a link), null where the walk did not ask.
    struct File {
        const QString& folder;
        const QByteArray& name;
        bool link;
        const struct stat* info;
    };

    struct Handlers {
        // Asked before each folder and each file, and every few thousand
        // entries while a folder is read; true ends the walk there (a
        // folder whose reading it cut short is not entered).
        std::function<bool()> Cancelled;
        // A folder whose entries were read, before its files are taken: a
        // root as the caller named it, a folder below it as its parent's
        // path and its name.
        std::function<void(const QString& path)> FolderEntered;
        std::function<void(const File& file)> Take;
        // A file as its folder's path (ending in "/") and its name; a
        // folder as its path, with an empty name. The folder's path is the
        // walk's own: a deep tree's files are named without a copy of it each.
        std::function<void(const QString& folder, const QString& name, const QString& reason)> NotRead;
    };

    CFolderWalker(Options options, Handlers handlers);

    // Walks the tree below the folder `root`; returns early once Cancelled
    // says so. A root that is no folder is named to NotRead.
    void Walk(const QString& root);

private:
    const Options m_options;
    const Handlers m_handlers;
    std::set<std::pair<dev_t, ino_t>> m_entered;
};
