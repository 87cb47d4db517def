#pragma once

#include <QHash>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// The judge of whether a place (a mounted file system, by its mount point)
// answers. Each place has a worker that serves the looks sent to it, one
// after another, in the order they came. A place is silent only while its
// worker has made no progress for the answer bound: progress is a look that
// ended, or a beat from the running look's own code (Beat()), so a slow
// disk, or a long look that keeps getting answers, is waited for.
//
// When a place falls silent, its stuck look and every queued one are
// answered "no answer", and so is every later look at once. The stuck
// worker is replaced, once per silence, by a stand-in that asks the
// volume's size; when either comes back the place answers again. So a
// place holds at most kThreadsPerPlace threads, however many looks it is
// sent. One process-wide instance, never destroyed: a worker stuck in the
// kernel may leave it whenever its disk answers, even while the process
// ends.
class CPlaceGates
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kAnswerBound{3000};
    static constexpr int kThreadsPerPlace = 2;

    static CPlaceGates& Instance();

    // The work of a look, run on the place's worker.
    using Work = std::function<void()>;
    // Called once per look: true on the worker right after its work ran;
    // false when the place does not answer (then the work never ran, or
    // its end is not waited for), on the judge's thread or the caller's.
    using Answer = std::function<void(bool answered)>;
    // Sends a look to `place`; returns at once. Any thread. A place known
    // silent, or one whose worker could not be started, answers false now.
    void Submit(const QString& place, Work work, Answer answer);
    bool IsSilent(const QString& place) const;
    // The threads `place` holds now: its worker, a stuck one, a stand-in.
    int ThreadsOf(const QString& place) const;
    // Whether a worker of any place is running a look now, or a place is
    // silent: a thread may then be held in the kernel by its disk.
    bool AnyLookUnderWay() const;
    // Called by a look's code as it gets answers from its disk: the place
    // makes progress. Nothing on a thread that is no place's worker.
    static void Beat();
    // Whether the calling thread is a place's worker, running a look.
    static bool OnWorker();
    // The place whose worker the calling thread is; empty on other threads.
    static QString CurrentPlace();
    // Calls `call` once `place` answers again: at once, on the calling
    // thread, when it is not silent now; else on the thread that finds it
    // answering (a worker's), when its stuck look or the stand-in comes
    // back. `call` must own what it touches.
    void WhenAnswering(const QString& place, std::function<void()> call);
    // Idle workers, and the judge, end now, so the next look at each place
    // starts a worker (and the judge its stand-ins) from the thread that
    // asks: a thread that moved into a mount namespace of its own (the
    // tests' dead disks) meets its mounts only on threads it starts
    // afterwards.
    void LetIdleWorkersGo();

    // `path` was found to lead to `resolved` (links followed).
    void NoteResolved(const QString& path, const QString& resolved);
    // `path` with the longest beginning a look found to lead elsewhere
    // replaced by where it led; `path` itself when none did.
    QString Resolved(const QString& path) const;

private:
    struct Place;
    struct Item;
    CPlaceGates() = default;
    Place& placeNamed(const QString& name);
    bool startWorker(Place& place, bool standIn);
    void serve(Place& place, quint64 id, bool standIn);
    // `place` answers again: its silence ends, and what waited for that is
    // called, with the lock let go meanwhile.
    void answersAgain(Place& place, std::unique_lock<std::mutex>& lock);
    void judge(quint64 era);
    void ensureJudge();

    mutable std::mutex m_mutex;
    std::condition_variable m_judged; // the judge's next look may come sooner
    bool m_judgeRunning = false;
    quint64 m_judgeEra = 0; // a judge of an earlier era ends
    quint64 m_nextWorker = 1;
    QHash<QString, std::shared_ptr<Place>> m_places;
    QHash<QString, QString> m_resolved;
};
