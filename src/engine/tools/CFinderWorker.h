#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// One worker thread of a document-information search. The thread waits at
// its gate (a mutex, a condition variable and the suspended flag as the
// predicate) before its body begins and whenever the body asks to, so a
// Resume that comes before the wait is never lost. Suspension is
// cooperative: Suspend only flags the worker, which stops at its next
// WaitWhileSuspended. The thread runs at a lower priority than the GUI
// thread, so a search that keeps every core busy leaves the window free.
class CFinderWorker
{
public:
    CFinderWorker() = default;
    // Joins the thread; the owner must have let the body end (Release).
    ~CFinderWorker();
    CFinderWorker(const CFinderWorker&) = delete;
    CFinderWorker& operator=(const CFinderWorker&) = delete;

    // Starts the thread suspended: `body` runs after the first Resume.
    void Start(std::function<void()> body);

    // Any thread.
    void Suspend();
    void Resume();
    // Opens the gate for good: no wait blocks again and Suspend is ignored.
    void Release();
    // The worker's own thread, or helpers working for it: blocks while
    // the worker is suspended and not released.
    void WaitWhileSuspended();

    bool IsStarted() const { return m_thread.joinable(); }
    bool IsSuspended() const { return m_suspended.load(); }
    bool IsRunning() const { return IsStarted() && !m_suspended.load(); }
    // True while a thread waits at the gate.
    bool IsWaiting() const { return m_waiting.load() > 0; }
    bool IsReleased() const { return m_released.load(); }

    void Join();

    // How much nicer than the GUI thread a search's threads run: the
    // build's own low priority.
    static constexpr int kNice = 10;
    // Raises the calling thread's nice value by kNice (at most to 19); the
    // threads of a search call it first.
    static void LowerThisThreadsPriority();
    // The same, once per thread: for the threads of a pool, which run task
    // after task.
    static void LowerThisThreadsPriorityOnce();

private:
    std::mutex m_mutex;
    std::condition_variable m_gate;
    std::atomic<bool> m_suspended{true};
    std::atomic<bool> m_released{false};
    std::atomic<int> m_waiting{0};
    std::thread m_thread;
};
