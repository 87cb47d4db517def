/*
 * Keeps one descriptor for a folder and makes the system calls of a file replacement relative to
 * it. One of the open calls has to succeed first, as the others use m_fd without checking it. A
 * temporary file comes from createTemporary, or from createUnnamed and then nameUnnamed;
 * replaceTarget or placeTarget gives it the target's name, or remove deletes it. Its entry in
 * CUnfinishedWrites is keyed by the number in m_fd and lasts from its naming until it is placed or
 * removed.
 */
#include "platform/CTargetFolder.h"

#include "platform/CUnfinishedWrites.h"
#include "platform/ReplaceTarget.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

constexpr int kNameTries = 100;

std::string temporaryName(const char* prefix, const char* suffix)
{
    // Seeded at random for each process; a name taken meanwhile is passed
    // over by the exclusive create or link.
    static std::atomic<unsigned> counter{std::random_device{}()};
    char digits[16];
    // The step and the multiplier are both odd, so with 32-bit unsigned wraparound no value
    // repeats within a process until all 2^32 have been used. The zero padding keeps the length at
    // the 8 that temporaryNameLength counts.
    std::snprintf(digits, sizeof digits, "%08x", counter.fetch_add(7919) * 2654435761u);
    return std::string(prefix) + digits + suffix;
}

} // namespace

CTargetFolder::~CTargetFolder()
{
    // The notes go before the close: once closed, the number may be given to another folder, and
    // they would then point into that one.
    if (m_fd >= 0) {
        CUnfinishedWrites::ForgetFolder(m_fd);
        ::close(m_fd);
    }
}

bool CTargetFolder::open(const std::string& target)
{
    const std::string folderWithSlash = FolderOfPath(target);
    m_name = target.substr(folderWithSlash.size());
    // Without its final "/" the folder's own name is not followed when it
    // has become a link.
    std::string::size_type length = folderWithSlash.size();
    // "/home/u//" becomes "/home/u", a lone "/" stays, and an empty folder part becomes "." below.
    while (length > 1 && folderWithSlash[length - 1] == '/')
        --length;
    const std::string folder = length == 0 ? std::string(".") : folderWithSlash.substr(0, length);
    const int flags = O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    m_fd = ::open(folder.c_str(), O_RDONLY | flags);
    m_readable = m_fd >= 0;
    // A folder one may write into but not list is held without reading.
    if (m_fd < 0 && errno == EACCES)
        m_fd = ::open(folder.c_str(), O_PATH | flags);
    return m_fd >= 0;
}

bool CTargetFolder::openFolder(const std::string& folder)
{
    // Walked as a file's path is, so the folder's own links are followed by
    // the rule; the folder found is then opened without following.
    std::string target;
    // The added "/." makes the folder itself the folder part of the path; the "." that open() then
    // takes as the target's name is cleared below.
    const ReplaceTargetError error = ResolveReplaceTarget(folder + "/.", target);
    if (error != ReplaceTargetError::None) {
        errno = error == ReplaceTargetError::TooManyLinks ? ELOOP : EPERM;
        return false;
    }
    const bool opened = open(target + "/.");
    m_name.clear();
    return opened;
}

bool CTargetFolder::openIn(const CTargetFolder& folder, const std::string& name)
{
    if (m_fd >= 0) {
        CUnfinishedWrites::ForgetFolder(m_fd);
        ::close(m_fd);
    }
    // A duplicate has its own number, so either object can close its folder, and drop its notes,
    // without touching the other's.
    m_fd = ::fcntl(folder.m_fd, F_DUPFD_CLOEXEC, 0);
    m_readable = folder.m_readable;
    m_name = name;
    return m_fd >= 0;
}

bool CTargetFolder::holds(const std::string& name) const
{
    struct stat info {
    };
    return ::fstatat(m_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

int CTargetFolder::checkWritable() const
{
    return ::faccessat(m_fd, ".", W_OK | X_OK, AT_EACCESS);
}

int CTargetFolder::statTarget(struct stat& info) const
{
    return ::fstatat(m_fd, m_name.c_str(), &info, 0);
}

int CTargetFolder::accessTarget(int mode) const
{
    return ::faccessat(m_fd, m_name.c_str(), mode, AT_EACCESS);
}

long CTargetFolder::nameMax() const
{
    return ::fpathconf(m_fd, _PC_NAME_MAX);
}

long long CTargetFolder::availableBytes() const
{
    struct statvfs volume {
    };
    if (::fstatvfs(m_fd, &volume) != 0)
        return -1;
    // f_bavail counts units of f_frsize: 1000 units of 4096 give 4096000 bytes. Both are widened
    // first so that the product is not cut to a narrower type.
    return static_cast<long long>(volume.f_bavail) * static_cast<long long>(volume.f_frsize);
}

int CTargetFolder::createTemporary(const char* prefix, const char* suffix, mode_t mode, std::string& name) const
{
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        name = temporaryName(prefix, suffix);
        const int fd = ::openat(m_fd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0)
            CUnfinishedWrites::Note(m_fd, name);
        // Only a taken name is tried again; after kNameTries of them the caller gets -1 with errno
        // still EEXIST.
        if (fd >= 0 || errno != EEXIST) {
            if (fd < 0)
                name.clear();
            return fd;
        }
    }
    name.clear();
    return -1;
}

int CTargetFolder::createUnnamed(mode_t mode) const
{
    // It is named by linking it through /proc when it is complete.
    static const bool procMounted = ::access("/proc/self/fd", X_OK) == 0;
    if (!procMounted) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return ::openat(m_fd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
}

int CTargetFolder::nameUnnamed(int fd, const char* prefix, const char* suffix, std::string& name) const
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        name = temporaryName(prefix, suffix);
        // The /proc entry is itself a link, so without AT_SYMLINK_FOLLOW the call would try to
        // link that entry and not the open file. An existing name is never replaced: it gives
        // EEXIST and the next name is tried.
        if (::linkat(AT_FDCWD, self.c_str(), m_fd, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            CUnfinishedWrites::Note(m_fd, name);
            return 0;
        }
        if (errno != EEXIST)
            break;
    }
    name.clear();
    return -1;
}

int CTargetFolder::replaceTarget(const std::string& name) const
{
    const int renamed = ::renameat(m_fd, name.c_str(), m_fd, m_name.c_str());
    // Placed, it is no temporary file any more.
    if (renamed == 0)
        CUnfinishedWrites::Forget(m_fd, name);
    return renamed;
}

NoReplaceRenameResult CTargetFolder::placeTarget(const std::string& name) const
{
    const NoReplaceRenameResult result = RenameWithoutReplacing(m_fd, name.c_str(), m_fd, m_name.c_str());
    if (result.placed())
        CUnfinishedWrites::Forget(m_fd, name);
    return result;
}

void CTargetFolder::remove(const std::string& name) const
{
    // createTemporary and nameUnnamed leave the name empty when they fail, so a cleanup after
    // either does nothing here.
    if (name.empty())
        return;
    ::unlinkat(m_fd, name.c_str(), 0);
    CUnfinishedWrites::Forget(m_fd, name);
}

void CTargetFolder::sync() const
{
    // A folder held with O_PATH cannot be synced: fsync would fail with EBADF.
    if (m_readable)
        ::fsync(m_fd);
}

int CTargetFolder::setMode(int fd, mode_t mode)
{
    if (::fchmod(fd, mode) == 0)
        return 0;
    return errno == ENOSYS || errno == EOPNOTSUPP || errno == EPERM ? 0 : -1;
}

size_t CTargetFolder::temporaryNameLength(const char* prefix, const char* suffix)
{
    return std::strlen(prefix) + 8 + std::strlen(suffix);
}
