/*
 * Replaces a file's content through a temporary file in the same folder: open resolves the target
 * and creates the temporary file, write appends to it, and commit syncs and closes it and puts it
 * in the target's place. The descriptor m_fd links these steps: while it is -1, write and commit
 * return false. Errors go through fail, which records the text and cancels, so a failed writer has
 * to be opened again.
 */
#include "platform/CAtomicFileWriter.h"

#include "platform/CTargetFolder.h"
#include "platform/ReplaceTarget.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::mutex g_faultMutex;
CAtomicFileWriter::WriteFault g_fault;

// The mutex is held while the fault function runs, so that function must not call
// setWriteFaultForTesting, which locks the same mutex.
bool faultAllows(qint64 written)
{
    std::lock_guard lock(g_faultMutex);
    return !g_fault || g_fault(written);
}

mode_t modeOf(QFileDevice::Permissions permissions)
{
    mode_t mode = 0;
    const std::pair<QFileDevice::Permission, mode_t> bits[] = {
        {QFileDevice::ReadOwner, S_IRUSR}, {QFileDevice::WriteOwner, S_IWUSR}, {QFileDevice::ExeOwner, S_IXUSR},
        {QFileDevice::ReadGroup, S_IRGRP}, {QFileDevice::WriteGroup, S_IWGRP}, {QFileDevice::ExeGroup, S_IXGRP},
        {QFileDevice::ReadOther, S_IROTH}, {QFileDevice::WriteOther, S_IWOTH}, {QFileDevice::ExeOther, S_IXOTH},
    };
    for (const auto& [permission, bit] : bits)
        if (permissions.testFlag(permission))
            mode |= bit;
    return mode;
}

// The process's umask, read without changing it (umask() would race with
// other threads creating files).
mode_t currentUmask()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    // The number is read as octal: "0022" gives 022, and a new file then gets 0666 & ~022 = 0644.
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return mode_t(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
    return 022;
}

} // namespace

CAtomicFileWriter::CAtomicFileWriter(const QString& targetPath)
    : m_path(targetPath)
{
}

CAtomicFileWriter::~CAtomicFileWriter()
{
    cancel();
}

void CAtomicFileWriter::setPermissions(QFileDevice::Permissions permissions)
{
    m_mode = modeOf(permissions);
}

bool CAtomicFileWriter::fail(const QString& reason)
{
    m_error = reason;
    cancel();
    return false;
}

bool CAtomicFileWriter::failErrno(int error)
{
    // The text is made from the error passed by value before cancel runs, so closing the
    // descriptor cannot change the reason. An error of 0 is reported as a full disk.
    return fail(QString::fromLocal8Bit(std::strerror(error ? error : ENOSPC)));
}

// Refuses a target that is no regular file; notes an existing file's mode.
bool CAtomicFileWriter::checkTarget()
{
    struct stat target {
    };
    // A missing target is accepted and leaves m_mode as it was; if that is unset, open fills it
    // from the umask.
    if (m_folder->statTarget(target) != 0)
        return errno == ENOENT || fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISREG(target.st_mode))
        return fail(QStringLiteral("it is not a regular file"));
    if (!m_mode)
        m_mode = target.st_mode & 07777;
    return true;
}

bool CAtomicFileWriter::open()
{
    // Runs before m_folder is replaced, because an earlier attempt's temporary name is only valid
    // in the old folder.
    cancel();
    m_error.clear();
    m_written = 0;
    if (m_path.isEmpty())
        return fail(QStringLiteral("No file name"));
    std::string target;
    const ReplaceTargetError refused = ResolveReplaceTarget(QFile::encodeName(m_path).toStdString(), target);
    if (refused != ReplaceTargetError::None)
        return fail(QString::fromStdString(ReplaceTargetErrorText(refused)));
    m_folder = std::make_unique<CTargetFolder>();
    if (!m_folder->open(target))
        return failErrno(errno);
    if (!checkTarget())
        return false;
    if (!m_mode)
        m_mode = 0666 & ~currentUmask();
    m_fd = m_folder->createTemporary(".velmora-", "", 0600, m_temporary); // owner-only until it is complete
    return m_fd >= 0 || failErrno(errno);
}

bool CAtomicFileWriter::write(const QByteArray& data)
{
    if (m_fd < 0)
        return false;
    if (!faultAllows(m_written))
        return failErrno(ENOSPC);
    const char* bytes = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        // One call may take only part of the data: of 10 bytes with 4 written, the next round
        // writes the other 6. A result of 0 counts as a full disk, since retrying it could loop
        // forever.
        const ssize_t written = ::write(m_fd, bytes, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return failErrno(written < 0 ? errno : ENOSPC);
        bytes += written;
        left -= written;
        m_written += written;
    }
    return true;
}

bool CAtomicFileWriter::commit()
{
    if (m_fd < 0)
        return false;
    // The data reaches the disk before the name does: a crash or a full
    // disk never leaves an empty file where the old one was.
    if (CTargetFolder::setMode(m_fd, mode_t(*m_mode)) != 0 || ::fsync(m_fd) != 0)
        return failErrno(errno);
    // m_fd is cleared before the close so that cancel, reached when the close fails, does not
    // close the same number again; another thread may have been given it.
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        return failErrno(errno);
    // The target may have become something else since open().
    if (!checkTarget())
        return false;
    if (m_folder->replaceTarget(m_temporary) != 0)
        return failErrno(errno);
    // From here the destructor's cancel no longer passes this name to remove.
    m_temporary.clear();
    // The new name itself is made lasting by syncing the folder.
    m_folder->sync();
    return true;
}

void CAtomicFileWriter::cancel()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (m_folder)
        m_folder->remove(m_temporary);
    m_temporary.clear();
}

QString CAtomicFileWriter::errorString() const
{
    return m_error;
}

void CAtomicFileWriter::setWriteFaultForTesting(WriteFault fault)
{
    std::lock_guard lock(g_faultMutex);
    g_fault = std::move(fault);
}

bool CAtomicFileWriter::writeWhole(const QString& targetPath, const QByteArray& data, QString* error,
                                   std::optional<QFileDevice::Permissions> permissions)
{
    CAtomicFileWriter writer(targetPath);
    if (permissions)
        writer.setPermissions(*permissions);
    // Each step runs only when the one before succeeded, so the error text is that of the first
    // failure. Empty data skips the write loop and commits an empty file.
    const bool ok = writer.open() && writer.write(data) && writer.commit();
    if (!ok && error)
        *error = writer.errorString();
    return ok;
}
