#include "platform/CBoundedPathQuery.h"

#include "platform/CVolumeService.h"
#include "platform/CVolumeSizes.h"
#include "platform/LocalFileName.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace {

struct Answer {
    std::mutex mutex;
    std::condition_variable given;
    std::optional<CBoundedPathQuery::Kind> kind;
};

CBoundedPathQuery::Kind statKind(const QString& path)
{
    const LocalFileName::Status status = LocalFileName::Stat(path);
    if (!status.exists)
        return CBoundedPathQuery::Kind::Missing;
    return status.isFolder ? CBoundedPathQuery::Kind::Folder : CBoundedPathQuery::Kind::Other;
}

} // namespace

QString CBoundedPathQuery::VolumeRootOf(const QString& path)
{
    return CVolumeService::MountRootOf(path);
}

bool CBoundedPathQuery::MeetsASilentVolume(const QString& path)
{
    CVolumeSizes& volumes = CVolumeSizes::Instance();
    const QStringList roots = CVolumeService::MountRootsMetListing(path);
    // A volume that answered a while ago may have stopped since.
    volumes.Request(roots);
    return std::any_of(roots.cbegin(), roots.cend(), [&](const QString& root) {
        return volumes.StateOf(root) == CVolumeSizes::State::NotResponding;
    });
}

CBoundedPathQuery::Kind CBoundedPathQuery::KindOf(const QString& path, int boundMs)
{
    if (path.isEmpty())
        return Kind::Missing;
    CVolumeSizes& volumes = CVolumeSizes::Instance();
    const QString root = VolumeRootOf(path);
    if (volumes.StateOf(root) == CVolumeSizes::State::NotResponding)
        return Kind::NoAnswer;
    // Asked beside the stat: a volume that keeps the stat waiting is then
    // known not to answer, and the next question about it ends at once.
    volumes.Request({root});
    auto answer = std::make_shared<Answer>();
    std::thread([answer, path] {
        const Kind kind = statKind(path);
        const std::lock_guard lock(answer->mutex);
        answer->kind = kind;
        answer->given.notify_all();
    }).detach();
    std::unique_lock lock(answer->mutex);
    if (!answer->given.wait_for(lock, std::chrono::milliseconds(boundMs), [&] { return answer->kind.has_value(); }))
        return Kind::NoAnswer;
    return *answer->kind;
}
