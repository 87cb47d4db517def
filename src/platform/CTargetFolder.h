#pragma once

#include "platform/NoReplaceRename.h"

#include <string>
#include <sys/types.h>

struct stat;

// The folder of a file being replaced, opened once when the write begins:
// the temporary file, its name, its sync and the rename over the target all
// happen relative to it, so that the file lands in the folder that was
// checked even when a folder on the path is moved, or swapped for a link,
// while the job runs. Plain POSIX, no Qt: the PDF layer uses it too.
// Calls that fail leave errno set.
class CTargetFolder
{
public:
    CTargetFolder() = default;
    ~CTargetFolder();
    CTargetFolder(const CTargetFolder&) = delete;
    CTargetFolder& operator=(const CTargetFolder&) = delete;

    // Opens the folder of `target`, a path that ResolveReplaceTarget gave (no
    // links on it): a link found where the folder was is not followed.
    // False with errno when it cannot be opened.
    bool open(const std::string& target);
    // Opens the folder `folder` names, following the links on its path by
    // the program's rule (ReplaceTarget.h): a folder the user chose through a
    // link of his own is opened where the link leads. False with errno
    // (EPERM when the rule refuses a link on the way).
    bool openFolder(const std::string& folder);
    // The same folder as `folder`, already open, for the target `name` in it.
    bool openIn(const CTargetFolder& folder, const std::string& name);
    bool isOpen() const { return m_fd >= 0; }
    // The folder's descriptor, for calls relative to it (-1 when not open).
    int descriptor() const { return m_fd; }
    // The target's name in the folder.
    const std::string& targetName() const { return m_name; }
    // Another name in the same folder becomes the target.
    void setTargetName(const std::string& name) { m_name = name; }

    // Something (a file, a folder, a link that may lead nowhere) is named
    // `name` in the folder.
    bool holds(const std::string& name) const;
    // 0 when this user may make files in the folder, else -1 with errno.
    int checkWritable() const;

    // The target, as stat() sees it (a link is followed); -1 with errno.
    int statTarget(struct stat& info) const;
    // access() of the target for this user: 0, or -1 with errno.
    int accessTarget(int mode) const;
    // The longest name the folder takes (-1 when unknown).
    long nameMax() const;
    // The bytes this user may still write on the folder's volume; -1 with
    // errno when the volume does not say.
    long long availableBytes() const;
    // A new file named `prefix`, eight hex digits and `suffix`, made
    // exclusively with `mode` (the umask may narrow it); its descriptor, or
    // -1 with errno. `name` gets its name in the folder. Until it is placed
    // or removed, a forced end of the program removes it (CUnfinishedWrites).
    int createTemporary(const char* prefix, const char* suffix, mode_t mode, std::string& name) const;
    // A file without a name (-1 with EOPNOTSUPP, EISDIR or EINVAL where the
    // file system makes none), named later by nameUnnamed.
    int createUnnamed(mode_t mode) const;
    // Gives the unnamed file `fd` a name as createTemporary would; 0, or -1
    // with errno.
    int nameUnnamed(int fd, const char* prefix, const char* suffix, std::string& name) const;
    // Renames the temporary file `name` over the target; -1 with errno.
    int replaceTarget(const std::string& name) const;
    // Gives the temporary file `name` the target's name only when nothing
    // has that name (RenameWithoutReplacing): error EEXIST when something
    // took it meanwhile (the temporary file stays).
    NoReplaceRenameResult placeTarget(const std::string& name) const;
    void remove(const std::string& name) const;
    // Makes the names in the folder lasting (where the folder can be read).
    void sync() const;

    // fchmod(), where a file system that keeps no modes of its own (FAT or
    // exFAT through FUSE) is no error: the file then keeps the mode it was
    // made with, never a wider one. 0, or -1 with errno.
    static int setMode(int fd, mode_t mode);

    // The length of the longest temporary name with `prefix` and `suffix`.
    static size_t temporaryNameLength(const char* prefix, const char* suffix);

private:
    int m_fd = -1;
    bool m_readable = false;
    std::string m_name;
};
