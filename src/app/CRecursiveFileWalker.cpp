/*
 * Collects file records from a list of roots into one flat list. Walk hands folder roots to a
 * helper object that keeps a stack of folders still to read, and takes file roots directly. Files
 * are recorded while their folder is being listed, its subfolders only afterwards. The cancel flag
 * is polled between roots, folders and entries, so a stopped walk returns a shorter list.
 */
#include "CRecursiveFileWalker.h"

#include "LocalFileName.h"
#include "ShellNamespace.h"

#include <set>

namespace {

class Walk
{
public:
    Walk(const std::atomic<bool>& cancel, const CRecursiveFileWalker::Progress& progress)
        : m_cancel(cancel)
        , m_progress(progress)
    {
    }

    bool cancelled() const { return m_cancel.load(); }

    void take(DragDropFileItem item)
    {
        // Reset for file roots too, which come with the icon index of their source record.
        item.IconIndex = -1;
        records.push_back(std::move(item));
        if (m_progress)
            m_progress(records.back().FullPath, int(records.size()));
    }

    // Depth first with a stack of our own: a deep tree needs no deep recursion.
    void folder(const QString& root)
    {
        std::vector<QString> pending{root};
        while (!pending.empty() && !cancelled()) {
            const QString current = pending.back();
            pending.pop_back();
            if (!enter(current))
                continue;
            std::vector<QString> subfolders;
            list(current, subfolders);
            // Pushed in reverse, since the stack gives back the last one first: for subfolders a
            // and b, a is popped next and all below it is walked before b.
            pending.insert(pending.end(), subfolders.rbegin(), subfolders.rend());
        }
    }

    std::vector<DragDropFileItem> records;

private:
    // A folder reached again (through a link, or named twice) is not walked again.
    bool enter(const QString& path)
    {
        // Compared by canonical path, so two spellings of one folder count as the same. A folder
        // without a canonical path is skipped.
        const QString canonical = LocalFileName::CanonicalPath(path);
        return !canonical.isEmpty() && m_entered.insert(canonical).second;
    }

    void list(const QString& folder, std::vector<QString>& subfolders)
    {
        // Keeps the root folder "/" from giving paths that begin with "//".
        const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
        // Read by their bytes: names that are not UTF-8 are kept as they are.
        ShellNamespace::ListFolder(
            folder, true,
            [&](std::vector<ShellChild>&& children) {
                for (ShellChild& child : children) {
                    const QString& name = child.DisplayName;
                    if (cancelled() || name.isEmpty() || name.startsWith(QLatin1Char('.')))
                        continue;
                    if (child.Attributes & ShellAttributes::kFolder) {
                        subfolders.push_back(base + name);
                        continue;
                    }
                    DragDropFileItem item;
                    item.FullPath = base + name;
                    item.FileName = name;
                    // Only the link bit is kept of the attributes.
                    item.Attributes = child.Attributes & ShellAttributes::kLink;
                    item.Size = child.Size;
                    item.LastWriteTime = child.LastWriteTime;
                    take(std::move(item));
                }
            },
            &m_cancel);
    }

    const std::atomic<bool>& m_cancel;
    const CRecursiveFileWalker::Progress& m_progress;
    std::set<QString> m_entered;
};

} // namespace

std::vector<DragDropFileItem> CRecursiveFileWalker::Walk(const std::vector<DragDropFileItem>& roots,
                                                         const std::atomic<bool>& cancel, const Progress& progress)
{
    ::Walk walk(cancel, progress);
    // One helper serves all roots, so a folder inside an earlier root is not walked twice. File
    // roots have no such check.
    for (const DragDropFileItem& root : roots) {
        if (walk.cancelled())
            break;
        if (root.Attributes & ShellAttributes::kFolder)
            walk.folder(root.FullPath);
        else
            walk.take(root);
    }
    // A member is not moved out by a plain return; without std::move the whole list would be
    // copied.
    return std::move(walk.records);
}
