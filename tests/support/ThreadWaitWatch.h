#pragma once

#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Watches one thread of another process (the window's thread of the
// program under test) from a thread of its own, a look every kPeriod at
// what the kernel says it waits in (/proc/<pid>/task/<tid>/syscall), and
// finds it sitting in one futex wait (a lock, a condition, a join) for the
// bound or longer while `judged()` says the wait counts (a disk holds a
// request). A wait counts only while every look sees the same call with
// the same arguments, the thread never seen running nor stopped by a
// debugger, and no two looks further apart than kLongestGap: a busy
// machine's short lock waits, or a watch kept from running, never add up
// to one. It is taken to have begun right after the last look that did
// not see it, so a wait on the door, which lasts the bound when the
// window's look is the first to meet a silent disk, is found; a wait a
// look sent earlier had already shortened may not be.
class ThreadWaitWatch
{
public:
    static constexpr std::chrono::milliseconds kPeriod{50};
    static constexpr std::chrono::milliseconds kLongestGap{250};

    // Starts watching thread `thread` of process `pid`. `stack`, called on
    // the watch's thread while the thread still waits, says where it waits
    // for the report. Both must stay callable until stop().
    ThreadWaitWatch(qint64 pid, qint64 thread, std::chrono::milliseconds bound, std::function<bool()> judged,
                    std::function<QString()> stack);
    ~ThreadWaitWatch();
    ThreadWaitWatch(const ThreadWaitWatch&) = delete;
    ThreadWaitWatch& operator=(const ThreadWaitWatch&) = delete;

    // Ends the watch; returns once its thread has ended. Idempotent.
    void stop();
    // The first wait found as long as the bound, with where it waited;
    // empty when none was.
    QString offence() const;

    // The threads process `pid` holds now, less the idle ones of its
    // thread pools (the toolkit's "Thread (pooled)", waiting for work):
    // a pool keeps as many as the machine has cores for a while after
    // work and lets them go later, whatever the program does. A pool's
    // thread that waits on anything else counts. 0 when it is gone.
    static int threadsOf(qint64 pid);
    // Those threads, one a line: name, id and the number of the call it
    // waits in ("running" when it runs).
    static QString describeThreads(qint64 pid);

private:
    void watch();

    qint64 m_pid;
    qint64 m_thread;
    std::chrono::milliseconds m_bound;
    std::function<bool()> m_judged;
    std::function<QString()> m_stack;

    mutable std::mutex m_mutex;
    std::condition_variable m_stopped;
    bool m_stopping = false;
    QString m_offence;
    std::thread m_watcher;
};
