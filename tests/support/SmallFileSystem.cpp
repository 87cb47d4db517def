/*
 * Mounts a tmpfs of a chosen size, uses up its space on request and detaches it at the end. Both
 * constructors go through mount(), which records either success or a reason to skip; remounting
 * and unmounting happen only after success.
 */
#include "SmallFileSystem.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

SmallFileSystem::SmallFileSystem(int kilobytes)
    : m_mountPoint(m_dir.makeDir(QStringLiteral("fs")))
{
    mount(kilobytes);
}

SmallFileSystem::SmallFileSystem(int kilobytes, const QString& mountPoint)
    : m_mountPoint(mountPoint)
{
    mount(kilobytes);
}

void SmallFileSystem::mount(int kilobytes)
{
    m_kilobytes = kilobytes;
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0755";
    if (::mount("tmpfs", QFile::encodeName(m_mountPoint).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                options.constData())
        == 0)
        m_mounted = true;
    else
        m_skipReason = QStringLiteral("cannot mount a small tmpfs here (%1): a full disk needs root")
                           .arg(QString::fromLocal8Bit(std::strerror(errno)));
}

bool SmallFileSystem::remountReadOnly()
{
    // Size and mode are given again so that the remount changes nothing but the read-only flag.
    const QByteArray options = "size=" + QByteArray::number(m_kilobytes) + "k,mode=0755";
    return m_mounted
           && ::mount("tmpfs", QFile::encodeName(m_mountPoint).constData(), "tmpfs",
                      MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, options.constData())
                  == 0;
}

SmallFileSystem::~SmallFileSystem()
{
    // MNT_DETACH takes the mount out of the tree at once, even while files in it are open.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_mountPoint).constData(), MNT_DETACH);
}

void SmallFileSystem::fill(qint64 leftBytes)
{
    const QByteArray path = QFile::encodeName(filePath(QStringLiteral(".filler")));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const char block[1024] = {};
    for (;;) {
        struct statvfs info {
        };
        // Space goes in whole blocks, so less than leftBytes may remain: with blocks of 4096 and
        // leftBytes 5000, 8192 free goes on and 4096 stops.
        if (::fstatvfs(fd, &info) != 0 || qint64(info.f_bavail) * qint64(info.f_frsize) <= leftBytes)
            break;
        if (::write(fd, block, sizeof block) <= 0)
            break;
    }
    ::close(fd);
}
