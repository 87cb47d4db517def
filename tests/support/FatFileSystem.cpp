/*
 * Makes a FAT image in a temporary folder, starts fusefat on it as a child process and waits until
 * the kernel's mount table shows the mount. The constructor does all of this through mount(),
 * which stops at the first thing that is lacking and leaves the reason in m_skipReason. The
 * destructor unmounts before it waits for the server, and the log the server may write is what
 * requests() reads back.
 */
#include "FatFileSystem.h"

#include "EventWait.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

QString findProgram(const QString& name)
{
    // The sbin folders are often not on a user's PATH, so they are searched second.
    const QString found = QStandardPaths::findExecutable(name);
    return found.isEmpty()
               ? QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")})
               : found;
}

// A mount point's form in the mount table (spaces and the like escaped).
QByteArray mountTableForm(const QString& path)
{
    // A blank is byte 32, octal 40, padded to three digits: "/tmp/a b" becomes "/tmp/a\040b".
    QByteArray escaped;
    for (const char c : QFile::encodeName(path)) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\\')
            escaped += '\\' + QByteArray::number(static_cast<unsigned char>(c), 8).rightJustified(3, '0');
        else
            escaped += c;
    }
    return escaped;
}

} // namespace

FatFileSystem::FatFileSystem(bool logRequests, int kilobytes)
    : m_mountPoint(m_dir.makeDir(QStringLiteral("fat")))
{
    m_mounted = mount(logRequests, kilobytes);
}

bool FatFileSystem::mount(bool logRequests, int kilobytes)
{
    if (::geteuid() != 0) {
        m_skipReason = QStringLiteral("mounting a FUSE FAT file system needs root");
        return false;
    }
    // Opened only to learn whether it can be, and closed again at once.
    const int fuse = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fuse < 0) {
        m_skipReason = QStringLiteral("cannot open /dev/fuse (%1): a FUSE FAT file system needs it")
                           .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    ::close(fuse);
    const QString server = findProgram(QStringLiteral("fusefat"));
    const QString format = findProgram(QStringLiteral("mkfs.fat"));
    if (server.isEmpty() || format.isEmpty()) {
        m_skipReason = QStringLiteral("fusefat or mkfs.fat is missing (scripts/setup installs them)");
        return false;
    }
    // The image lies beside the mount point, not under it, where the mount would hide it.
    const QString image = m_dir.filePath(QStringLiteral("fat.img"));
    QProcess mkfs;
    // With -C mkfs.fat creates the image file itself, its size counted in kilobytes: 8192 gives 8
    // MiB.
    mkfs.start(format, {QStringLiteral("-C"), image, QString::number(kilobytes)});
    if (!mkfs.waitForFinished(kEventWaitMs) || mkfs.exitCode() != 0) {
        m_skipReason = QStringLiteral("mkfs.fat failed: %1").arg(QString::fromLocal8Bit(mkfs.readAllStandardError()));
        return false;
    }
    m_server = std::make_unique<QProcess>();
    m_server->setStandardOutputFile(QProcess::nullDevice());
    m_server->setStandardErrorFile(logRequests ? m_dir.filePath(QStringLiteral("requests.log"))
                                               : QProcess::nullDevice());
    // A server whose test died ends too, and unmounts as it ends.
    m_server->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // Either flag, -d or -f, keeps the server in the foreground, so m_server stays the serving
    // process and the destructor can wait for it or kill it.
    m_server->start(server, {logRequests ? QStringLiteral("-d") : QStringLiteral("-f"), QStringLiteral("-o"),
                             QStringLiteral("rw+"), image, m_mountPoint});
    // A started server has not mounted yet, so the mount table is polled. The poll also ends when
    // the server exits, hence the last look at the table to tell the two apart.
    if (!m_server->waitForStarted(kEventWaitMs)
        || !pollUntil([this] { return isMounted() || m_server->state() == QProcess::NotRunning; }) || !isMounted()) {
        m_skipReason = QStringLiteral("fusefat did not mount the FAT image");
        return false;
    }
    return true;
}

bool FatFileSystem::isMounted() const
{
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    // The blanks on both sides make the path match a whole field: "/tmp/x/fat" is not found in
    // "/tmp/x/fat2".
    const QByteArray point = ' ' + mountTableForm(m_mountPoint) + ' ';
    for (const QByteArray& line : table.readAll().split('\n')) {
        if (line.contains(point) && line.contains(" fuse.fusefat "))
            return true;
    }
    return false;
}

FatFileSystem::~FatFileSystem()
{
    // Without a server, mount() gave up before anything could be mounted.
    if (!m_server)
        return;
    // Unmounted first, so the server ends by itself with its image written.
    ::umount2(QFile::encodeName(m_mountPoint).constData(), MNT_DETACH);
    if (!m_server->waitForFinished(kEventWaitMs)) {
        m_server->kill();
        m_server->waitForFinished(kEventWaitMs);
    }
}

QString FatFileSystem::makeDir(const QString& name) const
{
    const QString path = filePath(name);
    QDir().mkpath(path);
    return path;
}

QStringList FatFileSystem::requests() const
{
    // Blank lines are kept as empty strings, so a log that ends in a newline gives an empty last
    // entry.
    QStringList lines;
    for (const QByteArray& line : readFileBytes(m_dir.filePath(QStringLiteral("requests.log"))).split('\n'))
        lines.append(QString::fromUtf8(line.trimmed()));
    return lines;
}
