#include "ReplaceTarget.h"

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool plantedByAnotherUser(const struct stat& link, const std::string& folder)
{
    struct stat shared {
    };
    return ::stat(folder.empty() ? "." : folder.c_str(), &shared) == 0 && (shared.st_mode & S_ISVTX)
           && (shared.st_mode & S_IWOTH) && link.st_uid != ::geteuid() && link.st_uid != shared.st_uid;
}

} // namespace

std::string FolderOfPath(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

ReplaceTargetError ResolveReplaceTarget(const std::string& destination, std::string& target)
{
    std::string path = destination;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat link {
        };
        if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
            target = path;
            return ReplaceTargetError::None;
        }
        const std::string folder = FolderOfPath(path);
        if (plantedByAnotherUser(link, folder))
            return ReplaceTargetError::PlantedLink;
        std::string next(size_t(link.st_size > 0 ? link.st_size : PATH_MAX) + 1, '\0');
        const ssize_t length = ::readlink(path.c_str(), next.data(), next.size());
        if (length <= 0 || size_t(length) >= next.size()) {
            target = destination;
            return ReplaceTargetError::None;
        }
        next.resize(size_t(length));
        path = next.front() == '/' ? next : folder + next;
        if (::lstat(path.c_str(), &link) != 0) {
            target = destination;
            return ReplaceTargetError::None;
        }
    }
    return ReplaceTargetError::TooManyLinks;
}
