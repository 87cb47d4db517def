/*
 * Finds a folder's inode and device with stat, then searches the fdinfo files of the process's
 * descriptors under /proc for an inotify line that names both.
 */
#include "FolderWatches.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <sys/sysmacros.h>

bool FolderWatches::Watches(qint64 pid, const QString& path)
{
    struct stat folder {
    };
    if (::stat(QFile::encodeName(path).constData(), &folder) != 0)
        return false;
    // Each inotify watch is a line of its descriptor's fdinfo; the kernel
    // writes the device there as major << 20 | minor.
    const QByteArray watch = "inotify wd:";
    // Both numbers are hexadecimal: inode 255 on device 8:1 gives " ino:ff sdev:800001 ". The
    // closing blank keeps a longer device number from matching.
    const QByteArray target =
        " ino:" + QByteArray::number(quint64(folder.st_ino), 16)
        + " sdev:" + QByteArray::number((quint64(major(folder.st_dev)) << 20) | minor(folder.st_dev), 16) + ' ';
    const QDir infos(QStringLiteral("/proc/%1/fdinfo").arg(pid));
    for (const QString& fd : infos.entryList(QDir::Files | QDir::System)) {
        QFile info(infos.filePath(fd));
        if (!info.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : info.readAll().split('\n')) {
            if (line.startsWith(watch) && line.contains(target))
                return true;
        }
    }
    return false;
}
