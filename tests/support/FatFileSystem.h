#pragma once

#include "TempDir.h"

#include <QString>
#include <QStringList>

#include <memory>

class QProcess;

// A real FAT file system served through FUSE (fusefat, from an image that
// mkfs.fat makes in a temporary folder), mounted read-write for the
// lifetime of the object: a file system such as a camera card, a phone or
// a network share mounted through FUSE, with neither the exclusive rename
// (RENAME_NOREPLACE gives EINVAL) nor hard links (EPERM) nor modes of its
// own. The server runs as a child of the test and is unmounted by the
// destructor, and by the server itself should the test die. Mounting needs
// root, /dev/fuse, fusefat and mkfs.fat (scripts/setup installs them):
// without them mounted() is false and skipReason() says why.
class FatFileSystem
{
public:
    // `logRequests`: the server writes each request it serves to a log
    // (requests()), at the cost of its speed.
    explicit FatFileSystem(bool logRequests = false, int kilobytes = 8192);
    ~FatFileSystem();

    FatFileSystem(const FatFileSystem&) = delete;
    FatFileSystem& operator=(const FatFileSystem&) = delete;

    bool mounted() const { return m_mounted; }
    QString skipReason() const { return m_skipReason; }
    QString path() const { return m_mountPoint; }
    QString filePath(const QString& name) const { return m_mountPoint + QLatin1Char('/') + name; }
    // Makes the folder `name` (with its parents) on the file system.
    QString makeDir(const QString& name) const;
    // The requests served so far, in the server's own words, in order:
    // "rename /from /to", "fsync[handle] datasync: 1", "write[handle] …".
    QStringList requests() const;

private:
    bool mount(bool logRequests, int kilobytes);
    bool isMounted() const;

    TempDir m_dir;
    QString m_mountPoint;
    std::unique_ptr<QProcess> m_server;
    bool m_mounted = false;
    QString m_skipReason;
};
