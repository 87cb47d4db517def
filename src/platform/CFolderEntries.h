#pragma once

#include <QByteArray>

#include <dirent.h>

#include <memory>

// The entries of one folder, read on its place's worker (CPlaceGates):
// each call into the disk is followed by a beat of the door, so that a
// long folder on a slow disk reads as progress, never as silence; "." and
// ".." are passed over.
class CFolderEntries
{
public:
    // Opens the folder `path` (its bytes), closing the one open before;
    // false when it cannot be opened.
    bool Open(const QByteArray& path);
    void Close() { m_dir.reset(); }
    bool IsOpen() const { return m_dir != nullptr; }
    // The next entry's name, and its kind where the folder says it (a
    // DT_ value; DT_UNKNOWN where it does not); false at the folder's end.
    bool Next(QByteArray& name, unsigned char* type = nullptr);
    // The open folder's descriptor, for calls on an entry by its name.
    int Descriptor() const { return dirfd(m_dir.get()); }

private:
    std::unique_ptr<DIR, int (*)(DIR*)> m_dir{nullptr, closedir};
};
