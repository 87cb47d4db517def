#include "platform/CUnfinishedWrites.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

struct Noted {
    int folder;
    std::string name;
};

// Made once and never destroyed: the forced end may run while the
// program's statics are taken apart. The lock is held for the list alone,
// never over a look at a disk.
struct Registry {
    std::mutex mutex;
    std::vector<Noted> noted;
    bool ending = false;
};

Registry& registry()
{
    static auto* const made = new Registry;
    return *made;
}

// Removes `name` in `folder`; a folder (a paste's hidden copy of one) goes
// with what it holds. Walked with a list, never by recursion, and never
// through a link; what cannot be removed is left.
void removeAt(int folder, const std::string& name)
{
    if (::unlinkat(folder, name.c_str(), 0) == 0 || errno != EISDIR)
        return;
    std::vector<std::string> pending{name};
    std::set<std::string> opened;
    while (!pending.empty()) {
        const std::string path = pending.back();
        const int fd = opened.insert(path).second
                           ? ::openat(folder, path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                           : -1;
        DIR* const listing = fd >= 0 ? ::fdopendir(fd) : nullptr;
        bool deeper = false;
        while (const dirent* entry = listing ? ::readdir(listing) : nullptr) {
            const std::string child = path + '/' + entry->d_name;
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
                continue;
            if (::unlinkat(folder, child.c_str(), 0) != 0 && errno == EISDIR && !opened.contains(child)) {
                pending.push_back(child);
                deeper = true;
            }
        }
        if (listing)
            ::closedir(listing);
        else if (fd >= 0)
            ::close(fd);
        if (!deeper) {
            ::unlinkat(folder, path.c_str(), AT_REMOVEDIR);
            pending.pop_back();
        }
    }
}

void removeAndClose(const Noted& file)
{
    removeAt(file.folder, file.name);
    ::close(file.folder);
}

} // namespace

void CUnfinishedWrites::Note(int folder, const std::string& name)
{
    if (folder < 0 || name.empty())
        return;
    Registry& files = registry();
    const std::lock_guard lock(files.mutex);
    if (!files.ending)
        files.noted.push_back({folder, name});
}

void CUnfinishedWrites::Forget(int folder, const std::string& name)
{
    Registry& files = registry();
    const std::lock_guard lock(files.mutex);
    std::erase_if(files.noted, [&](const Noted& file) { return file.folder == folder && file.name == name; });
}

void CUnfinishedWrites::ForgetFolder(int folder)
{
    Registry& files = registry();
    const std::lock_guard lock(files.mutex);
    std::erase_if(files.noted, [&](const Noted& file) { return file.folder == folder; });
}

bool CUnfinishedWrites::Any()
{
    Registry& files = registry();
    const std::lock_guard lock(files.mutex);
    return !files.noted.empty();
}

void CUnfinishedWrites::RemoveAll()
{
    std::vector<Noted> removing;
    {
        Registry& files = registry();
        const std::lock_guard lock(files.mutex);
        files.ending = true;
        // A folder of its own for each removal: the writer may close its
        // folder meanwhile, and its number be given to another.
        for (const Noted& file : files.noted) {
            const int folder = ::fcntl(file.folder, F_DUPFD_CLOEXEC, 0);
            if (folder >= 0)
                removing.push_back({folder, file.name});
        }
        files.noted.clear();
    }
    // Without the lock: a removal on a disk that does not answer may never
    // return, and the last save notes its own file meanwhile.
    std::vector<std::thread> removals;
    for (const Noted& file : removing) {
        try {
            removals.emplace_back([file] { removeAndClose(file); });
        } catch (const std::system_error&) {
            removeAndClose(file); // no thread to be had
        }
    }
    for (std::thread& removal : removals)
        removal.join();
}
