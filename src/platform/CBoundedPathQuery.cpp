#include "platform/CBoundedPathQuery.h"

#include "platform/CBoundedCall.h"
#include "platform/CPlaceGates.h"
#include "platform/CVolumeService.h"
#include "platform/CVolumeSizes.h"
#include "platform/LocalFileName.h"
#include "platform/WindowThreadWaits.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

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
    return CPlaceGates::Instance().IsSilent(place);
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

// A look on its way to the place its path leads to: the names left to
// walk, a name at a time, each on the worker of the place it lies on.
struct Walk {
    QString path; // as asked, cleaned: where the resolution is kept
    bool keep = false; // whether it is kept (".." makes the text differ)
    QList<MountFacts> mounts;
    QStringList left;
    QString at = QStringLiteral("/");
    int links = 0;
    std::function<void()> look;
    CBoundedPathQuery::Answer answer;
    // Set by the first answer: a place judged silent answers while its
    // stuck worker may still go on with the walk, which then stops.
    std::atomic<bool> answered = false;

    void finish(bool ok)
    {
        if (!answered.exchange(true))
            answer(ok);
    }
};

bool walkIn(const std::shared_ptr<Walk>& walk, const QString& place);

// Sends the walk on to `place`: its next name, or its look, is there. Of
// the places it passes, the one that runs the look answers "answered";
// any that does not answer answers "no answer"; the walk's own answer is
// the first of these.
void sendOn(const std::shared_ptr<Walk>& walk, const QString& place)
{
    // Written by the step's work, read by its answer on the same worker
    // right after; never read when the place does not answer.
    auto lookedHere = std::make_shared<bool>(false);
    CPlaceGates::Instance().Submit(
        place, [walk, place, lookedHere] { *lookedHere = walkIn(walk, place); },
        [walk, lookedHere](bool answered) {
            if (!answered)
                walk->finish(false);
            else if (*lookedHere)
                walk->finish(true);
        });
}

void keepResolution(const Walk& walk, const QString& resolved)
{
    if (walk.keep)
        CPlaceGates::Instance().NoteResolved(walk.path, resolved);
}

// On the worker of `place`: walks the names that lie on it, following
// links, and sends the rest on to the place where the next name lies, or
// runs the look here when the path ends on this place (true). A walk
// already answered goes no further.
bool walkIn(const std::shared_ptr<Walk>& walk, const QString& place)
{
    Walk& w = *walk;
    while (!w.left.isEmpty()) {
        if (w.answered)
            return false;
        const QString name = w.left.constFirst();
        if (name == QLatin1String(".")) {
            w.left.removeFirst();
            continue;
        }
        if (name == QLatin1String("..")) {
            w.at = QFileInfo(w.at).path();
            w.left.removeFirst();
            continue;
        }
        const QString next = joined(w.at, name);
        const QString nextPlace = CVolumeService::MountRootOf(next, w.mounts);
        if (nextPlace != place) {
            keepResolution(w, joined(next, w.left.mid(1)));
            sendOn(walk, nextPlace);
            return false;
        }
        w.left.removeFirst();
        const NameFacts facts = lookAtName(next);
        CPlaceGates::Beat();
        if (!facts.exists || (facts.link && ++w.links > kMaxLinks)) {
            // Missing, or too many links: the look itself finds out, here.
            w.at = joined(next, w.left);
            w.left.clear();
            break;
        }
        if (!facts.link) {
            w.at = next;
            continue;
        }
        if (facts.target.startsWith(QLatin1Char('/')))
            w.at = QStringLiteral("/");
        w.left = facts.target.split(QLatin1Char('/'), Qt::SkipEmptyParts) + w.left;
    }
    keepResolution(w, w.at);
    if (w.answered)
        return false;
    const QString lookPlace = CVolumeService::MountRootOf(w.at, w.mounts);
    if (lookPlace != place) {
        sendOn(walk, lookPlace);
        return false;
    }
    w.look();
    w.look = nullptr; // what it holds goes before the answer
    return true;
}

// A look in bites: the state its steps share. `finished` and `place` are
// written by a bite on the place's worker and read by its answer there.
struct Bites {
    CBoundedPathQuery::Bite bite;
    CBoundedPathQuery::Answer answer;
    bool finished = false;
    QString place;
};

void biteOn(Bites& bites)
{
    bites.place = CPlaceGates::CurrentPlace();
    bites.finished = bites.bite(CPlaceGates::Clock::now() + CBoundedPathQuery::kBite);
}

// After a bite: the look's answer, or its next bite at the back of its
// place's queue, so that the looks sent meanwhile go first.
void afterBite(const std::shared_ptr<Bites>& bites, bool answered)
{
    if (!answered) {
        // The bite may still run on a stuck worker: only the answer is touched.
        bites->answer(false);
        return;
    }
    if (bites->finished) {
        bites->bite = nullptr; // what it holds goes before the answer
        bites->answer(true);
        return;
    }
    CPlaceGates::Instance().Submit(
        bites->place, [bites] { biteOn(*bites); }, [bites](bool again) { afterBite(bites, again); });
}

} // namespace

QString CBoundedPathQuery::VolumeRootOf(const QString& path)
{
    return CVolumeService::MountRootOf(path);
}

QString CBoundedPathQuery::NoAnswerText(const QString& path)
{
    const QString disk = LocalFileName::Display(PlaceOf(path));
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

void CBoundedPathQuery::Submit(const QString& path, std::function<void()> look, Answer answer)
{
    if (lookWatch())
        lookWatch()(path);
    const QString absolute = QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path;
    auto walk = std::make_shared<Walk>();
    walk->path = QDir::cleanPath(absolute);
    walk->keep = !absolute.split(QLatin1Char('/')).contains(QStringLiteral(".."));
    walk->mounts = CVolumeService::Mounts();
    // Not cleaned: ".." after a link goes up from where the link leads.
    walk->left = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    walk->look = std::move(look);
    walk->answer = std::move(answer);
    // Known to lead into a silent place: no worker is asked.
    if (placeIsSilent(CVolumeService::MountRootOf(CPlaceGates::Instance().Resolved(walk->path), walk->mounts))) {
        walk->finish(false);
        return;
    }
    // Sent first where its first name lies.
    const QString first = walk->left.isEmpty() ? walk->at : joined(walk->at, walk->left.constFirst());
    sendOn(walk, CVolumeService::MountRootOf(first, walk->mounts));
}

void CBoundedPathQuery::SubmitInBites(const QString& path, Bite bite, Answer answer)
{
    auto bites = std::make_shared<Bites>();
    bites->bite = std::move(bite);
    bites->answer = std::move(answer);
    Submit(
        path, [bites] { biteOn(*bites); }, [bites](bool answered) { afterBite(bites, answered); });
}

void CBoundedPathQuery::WhenAnswering(const QString& path, std::function<void()> call)
{
    CPlaceGates::Instance().WhenAnswering(PlaceOf(path), std::move(call));
}

bool CBoundedPathQuery::Look(const QString& path, std::function<void()> look, int /*boundMs*/)
{
    struct Waited {
        std::mutex mutex;
        std::condition_variable given;
        std::optional<bool> answered;
    };
    if (CPlaceGates::OnWorker()) {
        // A look within a look: waiting in a queue, its own place's perhaps,
        // would wait for itself. Its place's judge watches it here.
        if (lookWatch())
            lookWatch()(path);
        if (MeetsASilentVolume(path))
            return false;
        look();
        return true;
    }
    WindowThreadWaits::Note("CBoundedPathQuery::Look");
    const auto waited = std::make_shared<Waited>();
    Submit(path, std::move(look), [waited](bool answered) {
        const std::lock_guard lock(waited->mutex);
        waited->answered = answered;
        waited->given.notify_all();
    });
    std::unique_lock lock(waited->mutex);
    // The judge answers every look: a silent place's within the bound.
    waited->given.wait(lock, [&] { return waited->answered.has_value(); });
    return *waited->answered;
}

CBoundedPathQuery::Kind CBoundedPathQuery::KindOf(const QString& path, int boundMs)
{
    if (path.isEmpty())
        return Kind::Missing;
    return Ask<Kind>(
               path, [path] { return statKind(path); }, boundMs)
        .value_or(Kind::NoAnswer);
}

void CBoundedPathQuery::SubmitKindOf(const QString& path, std::function<void(Kind kind)> answer)
{
    if (path.isEmpty()) {
        answer(Kind::Missing);
        return;
    }
    // Written and read on the worker; not read when the place does not answer.
    const auto kind = std::make_shared<Kind>(Kind::NoAnswer);
    Submit(
        path, [path, kind] { *kind = statKind(path); },
        [kind, answer = std::move(answer)](bool answered) { answer(answered ? *kind : Kind::NoAnswer); });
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
