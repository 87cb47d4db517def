#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <sys/stat.h>
#include <vector>

// The second half of a move that could not be a rename: what was copied is
// noted entry by entry as the copy reads it, and once the copy is in place
// exactly that is removed from the source. An entry goes only while it is
// still the one that was copied: a file or link the same file (device and
// inode) with the same size and modification time, a folder only once it
// is empty. Whatever was added or changed meanwhile, or cannot be removed,
// stays where it is and is named, with the reason, in the list returned.
class CMoveSourceRemover
{
public:
    // Notes an entry as copied: `copied` is what lstat (or fstat of the
    // file read) said when its copy began. A folder before what it holds.
    void NoteCopied(const QString& path, const struct stat& copied);
    // Notes an entry the copy passed over (one that cannot be copied): it
    // stays, and is not named as added meanwhile.
    void NotePassedOver(const QString& path) { m_noted.insert(path); }
    // Keeps a noted entry where it is, named with `reason`: its copy was
    // not seen in place.
    void Keep(const QString& path, const QString& reason) { m_keep.insert(path, reason); }

    // Removes what was noted, deepest first, and gives "path: reason" for
    // each entry that stayed. Stops when `cancel` is set: the rest stays
    // (it is copied whole), and `cancelled` says so.
    QStringList RemoveCopied(const std::atomic<bool>& cancel, bool& cancelled);

    bool IsEmpty() const { return m_entries.empty(); }

private:
    struct Entry {
        QString Path;
        dev_t Device = 0;
        ino_t Inode = 0;
        mode_t Type = 0;
        off_t Size = 0;
        timespec Modified{};
    };

    bool isUnchanged(const Entry& entry, const struct stat& now) const;
    void removeEntry(const Entry& entry);
    void nameAdded(const QString& folder);
    void keep(const QString& path, const QString& reason);

    std::vector<Entry> m_entries;
    QSet<QString> m_noted;
    QHash<QString, QString> m_keep; // path -> why it stays
    QStringList m_changed; // changed or not removable, named first
    QStringList m_added;
};
