#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The one door through which a caller that must go on answering (the GUI
// thread above all) looks at a user's path: each look runs on a thread of
// its own and is waited for at most a bound, so a path on a volume that
// does not answer (a dead network mount) reads as no answer instead of
// holding the caller, and once its place is known not to answer, at once.
// The place is the mounted file system the path really reaches, links
// followed (found on the looking thread, a name at a time, never going into
// a place known not to answer); at most one look is in the kernel per
// place, the others wait for it within their bound (CPlaceGates).
class CBoundedPathQuery
{
public:
    enum class Kind { Missing, Folder, Other, NoAnswer };
    static constexpr int kBoundMs = 3000;

    // Runs `look` (which stats, opens or lists `path` or what lies under
    // it) through the door. None when the place of `path` is known not to
    // answer, when `look` has not ended within `boundMs`, or when no thread
    // could be started. `look` may outlive the call: it must own what it
    // touches.
    template <typename T>
    static std::optional<T> Ask(const QString& path, std::function<T()> look, int boundMs = kBoundMs)
    {
        const auto answer = std::make_shared<std::optional<T>>();
        if (!Look(
                path, [answer, look = std::move(look)] { *answer = look(); }, boundMs))
            return std::nullopt;
        return std::move(*answer);
    }
    // The same for a look without an answer: whether it ended in time.
    static bool Look(const QString& path, std::function<void()> look, int boundMs = kBoundMs);

    static Kind KindOf(const QString& path, int boundMs = kBoundMs);
    // Whether a folder is there; one whose place does not answer counts.
    static bool FolderStands(const QString& path);
    // `path` itself when it stands (FolderStands), else the nearest folder
    // above it that does; empty when none does: the folder to show for a
    // folder that has gone, the volume a folder not made yet will be on.
    static QString NearestStandingFolder(QString path);
    // The mount point of the file system that holds `path` ("/" at least),
    // by its text, from the mount table alone.
    static QString VolumeRootOf(const QString& path);
    // What the user is told of a look at `path` that got no answer: its
    // disk does not answer.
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
    // Whether a look at `place` is refused at once: a look or a size read
    // there has not come back within the bound.
    static bool IsSilentPlace(const QString& place);

    // Tests: from now on `watch` hears the path of every look through the
    // door, on the asking thread, before the look; none: nothing is heard.
    static void SetLookWatchForTesting(std::function<void(const QString& path)> watch);
};
