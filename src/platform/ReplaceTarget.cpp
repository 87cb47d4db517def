#include "platform/ReplaceTarget.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kMaxLinks = 40; // as the kernel allows

bool plantedByAnotherUser(const struct stat& link, const std::string& folder)
{
    struct stat shared {
    };
    return ::stat(folder.c_str(), &shared) == 0 && (shared.st_mode & S_ISVTX) && (shared.st_mode & S_IWOTH)
           && link.st_uid != ::geteuid() && link.st_uid != shared.st_uid;
}

std::vector<std::string> namesOf(const std::string& path)
{
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start && path.compare(start, end - start, ".") != 0)
            names.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

bool readLink(const std::string& path, const struct stat& link, std::string& text)
{
    text.assign(size_t(link.st_size > 0 ? link.st_size : PATH_MAX) + 1, '\0');
    const ssize_t length = ::readlink(path.c_str(), text.data(), text.size());
    if (length <= 0 || size_t(length) >= text.size())
        return false;
    text.resize(size_t(length));
    return true;
}

// A path walked one name at a time as the kernel walks it: no name in
// `names` is a link, so the path reaches the same file however the links
// met on the way change later.
struct Walk {
    bool absolute = false;
    std::vector<std::string> names;
    int links = 0;
    bool missing = false; // a name on the way is not there

    std::string path() const
    {
        std::string out = absolute ? "/" : "";
        for (size_t i = 0; i < names.size(); ++i)
            out += (i ? "/" : "") + names[i];
        return out.empty() ? "." : out;
    }
    std::string child(const std::string& name) const
    {
        return names.empty() ? (absolute ? "/" : "") + name : path() + '/' + name;
    }
    void up()
    {
        if (!names.empty() && names.back() != "..")
            names.pop_back();
        else if (!absolute)
            names.emplace_back("..");
    }
    void keepRest(const std::vector<std::string>& rest, size_t from)
    {
        missing = true;
        names.insert(names.end(), rest.begin() + std::ptrdiff_t(from), rest.end());
    }
};

ReplaceTargetError follow(Walk& walk, const std::string& path, bool leaf);

// Follows the link `here` (named `name` in the walk's folder), met at the
// end of the destination when `leaf`, else as a folder on the way.
ReplaceTargetError followLink(Walk& walk, const std::string& name, const struct stat& link, bool leaf)
{
    const std::string here = walk.child(name);
    if (plantedByAnotherUser(link, walk.path()))
        return leaf ? ReplaceTargetError::PlantedLink : ReplaceTargetError::PlantedFolderLink;
    if (++walk.links > kMaxLinks)
        return ReplaceTargetError::TooManyLinks;
    std::string text;
    Walk through = walk;
    const ReplaceTargetError error =
        readLink(here, link, text) ? follow(through, text, leaf) : ReplaceTargetError::None;
    if (error != ReplaceTargetError::None)
        return error;
    if (text.empty() || (leaf && through.missing)) {
        // A link that leads nowhere is itself what gets replaced.
        walk.names.push_back(name);
        walk.links = through.links;
        return ReplaceTargetError::None;
    }
    walk = through;
    return ReplaceTargetError::None;
}

// Walks `path` on from `walk`; with `leaf`, its last name is the file to
// replace, else a folder.
ReplaceTargetError follow(Walk& walk, const std::string& path, bool leaf)
{
    if (!path.empty() && path.front() == '/') {
        walk.absolute = true;
        walk.names.clear();
    }
    const std::vector<std::string> names = namesOf(path);
    for (size_t i = 0; i < names.size() && !walk.missing; ++i) {
        if (names[i] == "..") {
            walk.up();
            continue;
        }
        struct stat entry {
        };
        if (::lstat(walk.child(names[i]).c_str(), &entry) != 0) {
            walk.keepRest(names, i);
            break;
        }
        if (!S_ISLNK(entry.st_mode)) {
            walk.names.push_back(names[i]);
            continue;
        }
        const ReplaceTargetError error = followLink(walk, names[i], entry, leaf && i + 1 == names.size());
        if (error != ReplaceTargetError::None)
            return error;
        if (walk.missing)
            walk.keepRest(names, i + 1);
    }
    return ReplaceTargetError::None;
}

} // namespace

std::string FolderOfPath(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ReplaceTargetErrorText(ReplaceTargetError error)
{
    switch (error) {
    case ReplaceTargetError::None: break;
    case ReplaceTargetError::PlantedLink: return "it is a link that another user made in a shared folder";
    case ReplaceTargetError::PlantedFolderLink:
        return "a folder on its path is a link that another user made in a shared folder";
    case ReplaceTargetError::TooManyLinks: return std::strerror(ELOOP);
    }
    return std::string();
}

ReplaceTargetError ResolveReplaceTarget(const std::string& destination, std::string& target)
{
    if (destination.empty()) {
        target = destination;
        return ReplaceTargetError::None;
    }
    Walk walk;
    const ReplaceTargetError error = follow(walk, destination, true);
    if (error != ReplaceTargetError::None)
        return error;
    target = walk.path();
    if (destination.back() == '/' && target.back() != '/')
        target += '/'; // still names a folder, which nothing replaces
    return ReplaceTargetError::None;
}
