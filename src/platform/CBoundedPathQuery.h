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
    // The mount point of the file system that holds `path` ("/" at least).
    static QString VolumeRootOf(const QString& path);
    // What the user is told of a look at `path` that got no answer: its
    // disk does not answer.
    static QString NoAnswerText(const QString& path);
    // Whether reading `path` (listing it, for a folder) meets a volume known
    // not to answer: the one that holds it or one mounted on an entry of it.
    // Asks those volumes again whose last answer is old; never waits.
    static bool MeetsASilentVolume(const QString& path);
};
