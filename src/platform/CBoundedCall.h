#pragma once

#include <chrono>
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
    // One piece of work started on its own thread; shared by the starter,
    // the thread and whoever else waits on it.
    class Running
    {
    public:
        // Waits up to `boundMs` (or until `deadline`) for the work to end;
        // true when it has.
        bool WaitWithin(int boundMs) const;
        bool WaitUntil(std::chrono::steady_clock::time_point deadline) const;
        bool Ended() const;
        // Waits for the work to end, however long: only for work that
        // cannot meet a disk that does not answer, or must be waited for.
        void Wait() const;

    private:
        friend class CBoundedCall;
        struct State;
        std::shared_ptr<State> m_state;
    };

    // Starts `work` on a new thread nobody joins. None when no thread could
    // be started (then `work` never runs): the caller answers as for work
    // that did not end in time, for this call only.
    static std::optional<Running> Start(std::function<void()> work);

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
        // worker said it is done, under the running work's lock.
        if (!RunWithin([answer, work = std::move(work)] { *answer = work(); }, boundMs))
            return std::nullopt;
        return std::move(*answer);
    }

    // From now on, while `fail` holds, every thread this program starts
    // through Start() fails as when the system has none left to give.
    static void FailThreadStartsForTesting(bool fail);
};
