#pragma once

#include "TempDir.h"

#include <QString>

// A real, small file system (tmpfs) mounted in a temporary folder for the
// lifetime of the object, to make a disk full for real. Mounting needs
// root (as in CI); without it mounted() is false and skipReason() says why.
class SmallFileSystem
{
public:
    explicit SmallFileSystem(int kilobytes = 64);
    // The same mounted on `mountPoint`, an empty folder of the caller's.
    SmallFileSystem(int kilobytes, const QString& mountPoint);
    ~SmallFileSystem();

    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return m_mounted; }
    QString skipReason() const { return m_skipReason; }
    QString path() const { return m_mountPoint; }
    QString filePath(const QString& name) const { return m_mountPoint + QLatin1Char('/') + name; }

    // Fills what is left with a file of its own, until the file system
    // has at most `leftBytes` free.
    void fill(qint64 leftBytes = 0);

    // Makes the file system read-only, as the system does with a disk
    // after errors; false when it cannot.
    bool remountReadOnly();

private:
    void mount(int kilobytes);

    TempDir m_dir;
    QString m_mountPoint;
    int m_kilobytes = 0;
    bool m_mounted = false;
    QString m_skipReason;
};
