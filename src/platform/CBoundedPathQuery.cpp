#include "platform/CBoundedPathQuery.h"

#include "platform/CBoundedCall.h"
#include "platform/CPlaceGates.h"
#include "platform/CVolumeService.h"
#include "platform/CVolumeSizes.h"
#include "platform/LocalFileName.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

namespace {

using Clock = CPlaceGates::Clock;

std::function<void(const QString&)>& lookWatch()
{
    static std::function<void(const QString&)> watch;
    return watch;
}

// As many links as the kernel follows in one path.
constexpr int kMaxLinks = 40;

CBoundedPathQuery::Kind statKind(const QString& path)
{
    const LocalFileName::Status status = LocalFileName::Stat(path);
    if (!status.exists)
        return CBoundedPathQuery::Kind::Missing;
    return status.isFolder ? CBoundedPathQuery::Kind::Folder : CBoundedPathQuery::Kind::Other;
}

bool placeIsSilent(const QString& place)
{
    return CPlaceGates::Instance().IsSilent(place)
           || CVolumeSizes::Instance().StateOf(place) == CVolumeSizes::State::NotResponding;
}

enum class Step { Answered, Silent, GaveUp };

// Runs `call` as the one look in `place`, or says why it did not.
Step inPlace(const QString& place, Clock::time_point deadline, const std::function<void()>& call)
{
    if (placeIsSilent(place))
        return Step::Silent;
    if (Clock::now() >= deadline)
        return Step::GaveUp; // nobody waits for the answer any more
    switch (CPlaceGates::Instance().Enter(place, deadline)) {
    case CPlaceGates::Entry::Silent: return Step::Silent;
    case CPlaceGates::Entry::GaveUp: return Step::GaveUp;
    case CPlaceGates::Entry::Entered: break;
    }
    call();
    CPlaceGates::Instance().Leave(place);
    return Step::Answered;
}

QString joined(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

QString joined(QString folder, const QStringList& names)
{
    for (const QString& name : names)
        folder = joined(folder, name);
    return folder;
}

// Where a path really leads: the place (mount point) its last existing
// name lies on, after links, and the path with its links followed as far
// as the walk went.
struct Resolution {
    Step step = Step::Answered;
    QString place = QStringLiteral("/");
    QString path = QStringLiteral("/");
};

// One name of the walk: whether it is there, and where it points when it
// is a link.
struct NameFacts {
    bool exists = false;
    bool link = false;
    QString target;
};

NameFacts lookAtName(const QString& path)
{
    NameFacts facts;
    const QByteArray encoded = LocalFileName::Encode(path);
    struct stat info {
    };
    // lstat and readlink mount nothing an automounter governs.
    facts.exists = ::lstat(encoded.constData(), &info) == 0;
    facts.link = facts.exists && S_ISLNK(info.st_mode);
    if (facts.link) {
        QByteArray target(4096, Qt::Uninitialized);
        const ssize_t size = ::readlink(encoded.constData(), target.data(), size_t(target.size()));
        facts.target = size > 0 ? LocalFileName::Decode(target.left(size)) : QString();
    }
    return facts;
}

// Walks `path` a name at a time, following links, each name looked at as
// the one look in its place; stops before a place that does not answer.
Resolution resolve(const QString& path, Clock::time_point deadline)
{
    const QList<MountFacts> mounts = CVolumeService::Mounts();
    // Not cleaned: ".." after a link goes up from where the link leads.
    QStringList left = (QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path)
                           .split(QLatin1Char('/'), Qt::SkipEmptyParts);
    Resolution where;
    where.place = CVolumeService::MountRootOf(where.path, mounts);
    int links = 0;
    while (!left.isEmpty()) {
        const QString name = left.takeFirst();
        if (name == QLatin1String("."))
            continue;
        if (name == QLatin1String("..")) {
            where.path = QFileInfo(where.path).path();
            where.place = CVolumeService::MountRootOf(where.path, mounts);
            continue;
        }
        const QString next = joined(where.path, name);
        const QString place = CVolumeService::MountRootOf(next, mounts);
        NameFacts facts;
        where.step = inPlace(place, deadline, [&] { facts = lookAtName(next); });
        if (where.step != Step::Answered || !facts.exists || (facts.link && ++links > kMaxLinks)) {
            // Missing, or too many links: the look itself finds out, there.
            where.place = place;
            where.path = joined(next, left);
            return where;
        }
        if (!facts.link) {
            where.path = next;
            where.place = place;
            continue;
        }
        if (facts.target.startsWith(QLatin1Char('/'))) {
            where.path = QStringLiteral("/");
            where.place = CVolumeService::MountRootOf(where.path, mounts);
        }
        left = facts.target.split(QLatin1Char('/'), Qt::SkipEmptyParts) + left;
    }
    return where;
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
    const QList<MountFacts> mounts = CVolumeService::Mounts();
    const QString root = CVolumeService::MountRootOf(CPlaceGates::Instance().Resolved(QDir::cleanPath(path)), mounts);
    if (placeIsSilent(root))
        return true; // and nothing more is sent there
    // A volume that answered a while ago may have stopped since. One an
    // automounter governs is not asked: the question would mount it.
    if (!CVolumeService::IsAutomounted(root, mounts))
        CVolumeSizes::Instance().Request({root});
    return false;
}

QString CBoundedPathQuery::PlaceOf(const QString& path)
{
    return CVolumeService::MountRootOf(CPlaceGates::Instance().Resolved(QDir::cleanPath(path)));
}

bool CBoundedPathQuery::IsSilentPlace(const QString& place)
{
    return placeIsSilent(place);
}

void CBoundedPathQuery::SetLookWatchForTesting(std::function<void(const QString& path)> watch)
{
    lookWatch() = std::move(watch);
}

bool CBoundedPathQuery::Look(const QString& path, std::function<void()> look, int boundMs)
{
    if (lookWatch())
        lookWatch()(path);
    if (placeIsSilent(VolumeRootOf(path)))
        return false;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(boundMs);
    const auto answered = std::make_shared<std::atomic<bool>>(false);
    // The place is found on the looking thread: a link may lead anywhere,
    // onto a disk that does not answer too.
    const bool ended = CBoundedCall::RunWithin(
        [path, deadline, answered, look = std::move(look)] {
            const Resolution where = resolve(path, deadline);
            // Kept by the path's text, which ".." would make differ from the walk.
            if (!path.split(QLatin1Char('/')).contains(QStringLiteral("..")))
                CPlaceGates::Instance().NoteResolved(QDir::cleanPath(path), where.path);
            if (where.step == Step::Answered && inPlace(where.place, deadline, look) == Step::Answered)
                *answered = true;
        },
        boundMs);
    return ended && *answered;
}

CBoundedPathQuery::Kind CBoundedPathQuery::KindOf(const QString& path, int boundMs)
{
    if (path.isEmpty())
        return Kind::Missing;
    return Ask<Kind>(
               path, [path] { return statKind(path); }, boundMs)
        .value_or(Kind::NoAnswer);
}

bool CBoundedPathQuery::FolderStands(const QString& path)
{
    const Kind kind = KindOf(path);
    return kind == Kind::Folder || kind == Kind::NoAnswer;
}

QString CBoundedPathQuery::NearestStandingFolder(QString path)
{
    path = QDir::cleanPath(path);
    while (!path.isEmpty() && !FolderStands(path)) {
        if (path == QLatin1String("/") || !QDir::isAbsolutePath(path))
            return {};
        path = QFileInfo(path).path();
    }
    return path;
}
