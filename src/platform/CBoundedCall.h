#pragma once

#include <functional>
#include <memory>
#include <optional>

// Work that may meet a disk that does not answer, run on a thread of its
// own that nobody joins and waited for at most a bound: the one way a
// caller that must go on answering (the GUI thread, the end of the
// program) waits on such work.
class CBoundedCall
{
public:
    // Runs `work` on a new thread and waits up to `boundMs` for it to end.
    // True when it ended in time. False when it did not, or when no thread
    // could be started (then `work` never runs). `work` may outlive the
    // call: it must own, or share, whatever it touches.
    static bool RunWithin(std::function<void()> work, int boundMs);

    // The same for work with an answer: none when it did not end in time.
    template <typename T>
    static std::optional<T> Within(std::function<T()> work, int boundMs)
    {
        const auto answer = std::make_shared<std::optional<T>>();
        // The answer is written on the worker and read here only once the
        // worker said it is done, under RunWithin's lock.
        if (!RunWithin([answer, work = std::move(work)] { *answer = work(); }, boundMs))
            return std::nullopt;
        return std::move(*answer);
    }
};
