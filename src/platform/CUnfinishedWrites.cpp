#include "platform/CUnfinishedWrites.h"

#include <algorithm>
#include <fcntl.h>
#include <mutex>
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
// never over a look at a disk, except by RemoveAll, after which the
// process ends.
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
    Registry& files = registry();
    // Held to the end: no folder is closed, and its number given to
    // another, while its file is removed.
    const std::lock_guard lock(files.mutex);
    files.ending = true;
    std::vector<std::thread> removals;
    for (const Noted& file : files.noted) {
        try {
            removals.emplace_back([&file] { ::unlinkat(file.folder, file.name.c_str(), 0); });
        } catch (const std::system_error&) {
            ::unlinkat(file.folder, file.name.c_str(), 0); // no thread to be had
        }
    }
    for (std::thread& removal : removals)
        removal.join();
    files.noted.clear();
}
