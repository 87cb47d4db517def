#include "platform/CBoundedPathQuery.h"

#include "platform/CBoundedCall.h"
#include "platform/CVolumeService.h"
#include "platform/CVolumeSizes.h"
#include "platform/LocalFileName.h"

#include <algorithm>

namespace {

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

QString CBoundedPathQuery::NoAnswerText(const QString& path)
{
    const QString disk = LocalFileName::Display(VolumeRootOf(path));
    return QStringLiteral("The disk %1 does not answer, please try again when it does.").arg(disk);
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

bool CBoundedPathQuery::Look(const QString& path, std::function<void()> look, int boundMs)
{
    CVolumeSizes& volumes = CVolumeSizes::Instance();
    const QString root = VolumeRootOf(path);
    if (volumes.StateOf(root) == CVolumeSizes::State::NotResponding)
        return false;
    // Asked beside the look: a volume that keeps the look waiting is then
    // known not to answer, and the next look at it ends at once.
    volumes.Request({root});
    return CBoundedCall::RunWithin(std::move(look), boundMs);
}

CBoundedPathQuery::Kind CBoundedPathQuery::KindOf(const QString& path, int boundMs)
{
    if (path.isEmpty())
        return Kind::Missing;
    return Ask<Kind>(
               path, [path] { return statKind(path); }, boundMs)
        .value_or(Kind::NoAnswer);
}
