/*
 * Runs one function on a lower-priority thread that first waits at a gate. Suspend, Resume and
 * Release change the flags under the mutex, and waiting threads test them there. The destructor
 * releases the gate before joining, because a worker still waiting would never end.
 */
#include "engine/tools/CFinderWorker.h"

#include <algorithm>
#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>

CFinderWorker::~CFinderWorker()
{
    Release();
    Join();
}

void CFinderWorker::Start(std::function<void()> body)
{
    m_thread = std::thread([this, body = std::move(body)] {
        LowerThisThreadsPriority();
        WaitWhileSuspended();
        body();
    });
}

// On Linux a thread's nice value is its own, inherited from the thread
// that made it, and raising it needs no right.
void CFinderWorker::LowerThisThreadsPriority()
{
    const auto thread = static_cast<id_t>(gettid());
    // getpriority can return -1 as a real nice value, so only errno tells a failure. From nice 0
    // the thread goes to 10, from 12 to 19.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, thread);
    if (errno == 0)
        setpriority(PRIO_PROCESS, thread, std::min(nice + kNice, 19));
}

void CFinderWorker::LowerThisThreadsPriorityOnce()
{
    thread_local bool lowered = false;
    if (!std::exchange(lowered, true))
        LowerThisThreadsPriority();
}

void CFinderWorker::Suspend()
{
    std::lock_guard lock(m_mutex);
    if (!m_released)
        m_suspended = true;
}

void CFinderWorker::Resume()
{
    {
        std::lock_guard lock(m_mutex);
        m_suspended = false;
    }
    // Wakes all, since helpers may wait beside the worker.
    m_gate.notify_all();
}

void CFinderWorker::Release()
{
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_suspended = false;
    }
    m_gate.notify_all();
}

void CFinderWorker::WaitWhileSuspended()
{
    std::unique_lock lock(m_mutex);
    if (!m_suspended)
        return;
    ++m_waiting;
    m_gate.wait(lock, [this] { return !m_suspended || m_released; });
    --m_waiting;
}

void CFinderWorker::Join()
{
    // A thread cannot join itself, so a call from the worker returns at once.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}
