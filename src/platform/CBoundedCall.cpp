/*
 * Runs a piece of work on a detached thread and lets callers wait for its end, with or without a
 * deadline. Start creates a State that the returned handle and the thread share, so either may go
 * away first. The thread sets the flag under the mutex and wakes the waiters, who test that same
 * flag.
 */
#include "platform/CBoundedCall.h"

#include "platform/WindowThreadWaits.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

std::atomic<bool> g_failThreadStarts{false};

} // namespace

struct CBoundedCall::Running::State {
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    bool done = false;
};

bool CBoundedCall::Running::WaitWithin(int boundMs) const
{
    // The bound becomes one fixed point on the steady clock, so early wakeups do not lengthen the
    // wait.
    return WaitUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs));
}

bool CBoundedCall::Running::WaitUntil(std::chrono::steady_clock::time_point deadline) const
{
    WindowThreadWaits::Note("CBoundedCall::Running::WaitUntil");
    std::unique_lock lock(m_state->mutex);
    // The flag is tested before sleeping, so work already done gives true even past the deadline.
    return m_state->changed.wait_until(lock, deadline, [this] { return m_state->done; });
}

void CBoundedCall::Running::Wait() const
{
    WindowThreadWaits::Note("CBoundedCall::Running::Wait");
    std::unique_lock lock(m_state->mutex);
    m_state->changed.wait(lock, [this] { return m_state->done; });
}

bool CBoundedCall::Running::Ended() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->done;
}

std::optional<CBoundedCall::Running> CBoundedCall::Start(std::function<void()> work)
{
    Running running;
    running.m_state = std::make_shared<Running::State>();
    try {
        if (g_failThreadStarts)
            throw std::system_error(EAGAIN, std::generic_category(), "no thread to be had");
        std::thread([state = running.m_state, work = std::move(work)]() mutable {
            work();
            work = nullptr; // what it holds goes before it counts as done
            const std::lock_guard lock(state->mutex);
            state->done = true;
            state->changed.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        // Reached when the thread could not start; an exception escaping `work` is raised on the
        // other thread and ends the program.
        return std::nullopt;
    }
    return running;
}

bool CBoundedCall::RunWithin(std::function<void()> work, int boundMs)
{
    const std::optional<Running> running = Start(std::move(work));
    return running && running->WaitWithin(boundMs);
}

void CBoundedCall::FailThreadStartsForTesting(bool fail)
{
    g_failThreadStarts = fail;
}
