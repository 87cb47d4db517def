/*
 * Turns each secret into the byte strings it may be stored as, then searches files for those
 * bytes. The needles are built once and used for the whole scan. A root that is a file is searched
 * directly, any other is walked with its subfolders. A file that can't be opened or isn't regular
 * counts as holding nothing.
 */
#include "SecretScan.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QList<QByteArray> encodings(const QString& secret)
{
    QList<QByteArray> forms{secret.toUtf8()};
    QByteArray little;
    QByteArray big;
    // 'p' (0x70) becomes 70 00 in little and 00 70 in big.
    for (const QChar c : secret) {
        little.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        big.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    }
    forms << little << big;
    // For plain ASCII both forms are the same bytes, so no second needle is added.
    if (secret.toLatin1() != forms.first())
        forms << secret.toLatin1();
    return forms;
}

// Only regular files are read, in pieces: the folders are shared with
// tests running beside this one, which leave FIFOs (a read would wait for
// a writer for good) and files of a gigabyte.
bool holds(const QString& path, const QList<QByteArray>& needles)
{
    // O_NONBLOCK lets a FIFO without a writer open at once; fstat then refuses it on this same
    // descriptor.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status {
    };
    QFile file;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    qsizetype longest = 0;
    for (const QByteArray& needle : needles)
        longest = std::max(longest, needle.size());
    QByteArray window;
    for (QByteArray piece = file.read(1 << 20); !piece.isEmpty(); piece = file.read(1 << 20)) {
        window.append(piece);
        for (const QByteArray& needle : needles) {
            if (!needle.isEmpty() && window.contains(needle))
                return true;
        }
        // A 10-byte needle leaves 9 bytes: enough to complete a split match, never a whole one.
        window = window.right(longest > 0 ? longest - 1 : 0); // a secret across two pieces
    }
    return false;
}

} // namespace

QStringList FilesHoldingSecrets(const QStringList& roots, const QStringList& secrets)
{
    QList<QByteArray> needles;
    for (const QString& secret : secrets)
        needles << encodings(secret);
    QStringList found;
    for (const QString& root : roots) {
        if (QFileInfo(root).isFile()) {
            if (holds(root, needles))
                found << root;
            continue;
        }
        QDirIterator files(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            if (holds(path, needles))
                found << path;
        }
    }
    return found;
}
