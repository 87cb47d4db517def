#pragma once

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
    bool isOpen() const { return m_fd >= 0; }
    // The target's name in the folder.
    const std::string& targetName() const { return m_name; }

    // The target, as stat() sees it (a link is followed); -1 with errno.
    int statTarget(struct stat& info) const;
    // A new file named `prefix`, eight hex digits and `suffix`, made
    // exclusively with `mode` (the umask may narrow it); its descriptor, or
    // -1 with errno. `name` gets its name in the folder.
    int createTemporary(const char* prefix, const char* suffix, mode_t mode, std::string& name) const;
    // A file without a name (-1 with EOPNOTSUPP, EISDIR or EINVAL where the
    // file system makes none), named later by nameUnnamed.
    int createUnnamed(mode_t mode) const;
    // Gives the unnamed file `fd` a name as createTemporary would; 0, or -1
    // with errno.
    int nameUnnamed(int fd, const char* prefix, const char* suffix, std::string& name) const;
    // Renames the temporary file `name` over the target; -1 with errno.
    int replaceTarget(const std::string& name) const;
    void remove(const std::string& name) const;
    // Makes the names in the folder lasting (where the folder can be read).
    void sync() const;

    // The length of the longest temporary name with `prefix` and `suffix`.
    static size_t temporaryNameLength(const char* prefix, const char* suffix);

private:
    int m_fd = -1;
    bool m_readable = false;
    std::string m_name;
};
