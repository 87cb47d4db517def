#include "platform/NoReplaceRename.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<NoReplaceRenameFault> g_fault{NoReplaceRenameFault::None};

bool exclusiveRenameMissing(int error)
{
    // EINVAL: the flag is unknown to the file system (FUSE, NFS); ENOSYS
    // and EOPNOTSUPP: older kernels and some FUSE servers.
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

int renameExclusive(int fromFolder, const char* from, int toFolder, const char* to)
{
    if (g_fault.load() != NoReplaceRenameFault::None) {
        errno = EINVAL;
        return -1;
    }
    return ::renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE);
}

int link(int fromFolder, const char* from, int toFolder, const char* to)
{
    if (g_fault.load() == NoReplaceRenameFault::NoHardLinks) {
        errno = EPERM;
        return -1;
    }
    return ::linkat(fromFolder, from, toFolder, to, 0);
}

NoReplaceRenameResult failed(int error)
{
    NoReplaceRenameResult result;
    result.error = error ? error : EIO;
    return result;
}

// The last way: a fresh look that the name is free, then a plain rename.
NoReplaceRenameResult renameAfterLook(int fromFolder, const char* from, int toFolder, const char* to)
{
    struct stat entry {
    };
    if (::fstatat(toFolder, to, &entry, AT_SYMLINK_NOFOLLOW) == 0)
        return failed(EEXIST);
    if (errno != ENOENT)
        return failed(errno);
    if (::renameat(fromFolder, from, toFolder, to) != 0)
        return failed(errno);
    return {};
}

} // namespace

NoReplaceRenameResult RenameWithoutReplacing(int fromFolder, const char* from, int toFolder, const char* to)
{
    if (renameExclusive(fromFolder, from, toFolder, to) == 0)
        return {};
    if (!exclusiveRenameMissing(errno))
        return failed(errno);
    if (link(fromFolder, from, toFolder, to) != 0) {
        // A taken name or a missing file is the answer; anything else (no
        // hard links there, or none of folders) leaves the plain rename,
        // which says whether the user may rename at all.
        if (errno == EEXIST || errno == ENOENT)
            return failed(errno);
        return renameAfterLook(fromFolder, from, toFolder, to);
    }
    NoReplaceRenameResult result;
    if (g_fault.load() == NoReplaceRenameFault::OldNameStays)
        result.oldNameKept = EPERM;
    else if (::unlinkat(fromFolder, from, 0) != 0)
        result.oldNameKept = errno ? errno : EIO;
    return result;
}

void SetNoReplaceRenameFaultForTesting(NoReplaceRenameFault fault)
{
    g_fault.store(fault);
}
