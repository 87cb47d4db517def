#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The one door through which a caller that must go on answering (the GUI
// thread above all) looks at a user's path. Each look is sent to the place
// (the mounted file system) the path really leads to and waits in that
// place's queue for its worker (CPlaceGates), which judges whether the
// place answers: a slow disk is waited for, one that makes no progress for
// the bound reads as no answer, and once its place is known silent, at
// once. Links are followed on the workers, a name at a time, each name
// looked at by the worker of the place it lies on, never going into a place
// known silent.
class CBoundedPathQuery
{
public:
    enum class Kind { Missing, Folder, Other, NoAnswer };
    static constexpr int kBoundMs = 3000;

    // Sends `look` (which stats, opens or lists `path` or what lies under
    // it) through the door and returns at once. `answer` is called once:
    // true on the place's worker right after `look` ran; false when the
    // place does not answer, or no thread could be started (then `look`
    // never runs). Both must own what they touch.
    using Answer = std::function<void(bool answered)>;
    static void Submit(const QString& path, std::function<void()> look, Answer answer);

    // A long look (a listing, a walk) in bites of about kBite on the
    // worker of the place `path` leads to: `bite` is given the time its
    // bite should end by and says whether the look is done; it beats
    // (CPlaceGates::Beat) at each answer from its disk. Between bites the
    // place serves the looks sent to it meanwhile. `answer` is called once:
    // true on the worker right after the last bite; false when the place
    // does not answer at any bite (then no bite follows; one may still be
    // running). Both must own what they touch; bites run one at a time.
    static constexpr std::chrono::milliseconds kBite{50};
    using Bite = std::function<bool(std::chrono::steady_clock::time_point until)>;
    static void SubmitInBites(const QString& path, Bite bite, Answer answer);
    // Calls `call` once the place `path` leads to (as far as looks found)
    // answers again: at once, on the calling thread, when it is not known
    // silent; else on a thread of the door's. `call` must own what it touches.
    static void WhenAnswering(const QString& path, std::function<void()> call);

    // The same, waited for: none when the place of `path` is known not to
    // answer, falls silent meanwhile, or no thread could be started. The
    // wait lasts while the place makes progress, a slow disk's too;
    // `boundMs` is kept for the callers that still pass one and no longer
    // cuts the wait short. The window's thread should Submit instead.
    template <typename T>
    static std::optional<T> Ask(const QString& path, std::function<T()> look, int boundMs = kBoundMs)
    {
        const auto answer = std::make_shared<std::optional<T>>();
        if (!Look(
                path, [answer, look = std::move(look)] { *answer = look(); }, boundMs))
            return std::nullopt;
        return std::move(*answer);
    }
    // The same for a look without an answer: whether it ran.
    static bool Look(const QString& path, std::function<void()> look, int boundMs = kBoundMs);

    static Kind KindOf(const QString& path, int boundMs = kBoundMs);
    // KindOf sent through the door: returns at once; `answer` is called
    // once, on the place's worker (NoAnswer perhaps on the caller's thread,
    // at once), and must own what it touches.
    static void SubmitKindOf(const QString& path, std::function<void(Kind kind)> answer);
    // Whether a folder is there; one whose place does not answer counts.
    static bool FolderStands(const QString& path);
    // `path` itself when it stands (FolderStands), else the nearest folder
    // above it that does; empty when none does: the folder to show for a
    // folder that has gone, the volume a folder not made yet will be on.
    static QString NearestStandingFolder(QString path);
    // The mount point of the file system that holds `path` ("/" at least),
    // by its text, from the mount table alone.
    static QString VolumeRootOf(const QString& path);
    // What the user is told of a look at `path` that got no answer: the
    // disk it leads to (as far as looks found) does not answer.
    static QString NoAnswerText(const QString& path);
    // Whether `path` lies on a place known not to answer, links followed as
    // far as earlier looks found them to lead. Asks that volume again when
    // its last answer is old, unless an automounter governs it (asking
    // would mount it); never waits. A listing meets the mounts on its
    // entries only through the door (ShellNamespace), so they do not count.
    static bool MeetsASilentVolume(const QString& path);
    // The place (mount point) `path` lies on, links followed as far as
    // earlier looks found them to lead; from what is known alone, never
    // waits.
    static QString PlaceOf(const QString& path);
    // Whether a look at `place` is refused at once: its worker has made no
    // progress for the bound.
    static bool IsSilentPlace(const QString& place);

    // Tests: from now on `watch` hears the path of every look through the
    // door, on the asking thread, before the look; none: nothing is heard.
    static void SetLookWatchForTesting(std::function<void(const QString& path)> watch);
};
