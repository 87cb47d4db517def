#pragma once

#include "platform/CBoundedPathQuery.h"

#include <QList>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// A wait of the GUI thread for work that answers on another thread (a look
// through the door, a write on a thread of its own): the event loop runs
// meanwhile, so the windows go on answering, timers run and a termination
// signal is heard. On any other thread, or without an application, it is
// a plain wait. A loop that can no longer run (the application quit) makes
// the rest of the wait a plain one too.
class CEventLoopWait
{
public:
    using Clock = std::chrono::steady_clock;

    CEventLoopWait();
    ~CEventLoopWait();
    CEventLoopWait(const CEventLoopWait&) = delete;
    CEventLoopWait& operator=(const CEventLoopWait&) = delete;

    // What the work calls when it is done, from any thread, once or more;
    // it may outlive the wait.
    std::function<void()> DoneCall() const;

    // Whether a wait may be cut short by the program's end (EndWaits):
    // a look the program can go on without, as against a write whose
    // outcome must be known.
    enum class AtTheEnd { Ends, GoesOn };
    // Waits until done: true. False when `deadline` passed first, or, for
    // a wait that AtTheEnd::Ends, when the program is ending.
    bool Wait(std::optional<Clock::time_point> deadline = std::nullopt, AtTheEnd atTheEnd = AtTheEnd::GoesOn);

    // Runs `work` on a thread of its own (here, when no thread can be had)
    // and waits for its answer. The wait goes on to its end: `work` must
    // end by itself, within its own bound.
    template <typename T>
    static T Run(std::function<T()> work)
    {
        std::optional<T> answer;
        runToItsEnd([&answer, &work] { answer = work(); });
        return std::move(*answer);
    }

    // The answers of `count` looks sent through the door all at once and
    // waited for as Wait() waits: `submit` sends look `index`, whose
    // answer (given once, from any thread) is kept under its index. None
    // when the wait was cut short.
    template <typename T>
    using Give = std::function<void(T answer)>;
    template <typename T>
    static std::optional<QList<T>>
    Gather(qsizetype count, const std::function<void(qsizetype index, Give<T> give)>& submit,
           std::optional<Clock::time_point> deadline = std::nullopt, AtTheEnd atTheEnd = AtTheEnd::GoesOn)
    {
        struct Replies {
            std::mutex mutex;
            QList<T> answers;
            qsizetype left = 0;
        };
        const auto replies = std::make_shared<Replies>();
        replies->answers.resize(count);
        replies->left = count;
        CEventLoopWait wait;
        if (count == 0)
            return replies->answers;
        for (qsizetype index = 0; index < count; ++index) {
            submit(index, [replies, index, done = wait.DoneCall()](T answer) {
                const std::lock_guard lock(replies->mutex);
                replies->answers[index] = std::move(answer);
                if (--replies->left == 0)
                    done();
            });
        }
        if (!wait.Wait(deadline, atTheEnd))
            return std::nullopt;
        const std::lock_guard lock(replies->mutex);
        return replies->answers;
    }

    // What each of `paths` is, all looked at at once through the door and
    // waited for: an empty path is Missing, unlooked. None when the wait
    // was cut short by the program's end or `deadline`.
    static std::optional<QList<CBoundedPathQuery::Kind>>
    KindsOf(const QStringList& paths, AtTheEnd atTheEnd = AtTheEnd::GoesOn,
            std::optional<Clock::time_point> deadline = std::nullopt);

    // The program is ending (a termination signal during the start): the
    // waits that AtTheEnd::Ends return false now, and at once from now on.
    // GUI thread.
    static void EndWaits();
    static bool Ending();

private:
    static void runToItsEnd(const std::function<void()>& work);
    // One turn of the event loop until done, the deadline or the end;
    // false when the loop ended for none of these (the application quit).
    bool serveLoop(std::optional<Clock::time_point> deadline, bool ends);

    struct State;
    std::shared_ptr<State> m_state;
};
