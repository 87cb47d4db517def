/*
 * Greets the system bus once a run on a detached thread and keeps the outcome in a shared state,
 * which goes from NotStarted to Waiting and then to Answered or Absent for good. Answered() waits
 * a bounded time for that outcome, while WhenAnswered() queues a call or, after the answer, starts
 * it at once.
 */
#include "platform/CSystemBus.h"

#include "platform/CBusGreeting.h"

#include <QByteArray>
#include <QtGlobal>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

enum class Greeting { NotStarted, Waiting, Answered, Absent };

struct State {
    std::mutex mutex;
    std::condition_variable changed;
    Greeting greeting = Greeting::NotStarted;
    std::vector<std::function<void()>> waiting; // calls for when it answers
};

// Kept past the end of the run: the greeting's thread may still wait.
State& state()
{
    static State* const shared = new State;
    return *shared;
}

QByteArray systemBusAddress()
{
    const QByteArray named = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    return named.isEmpty() ? QByteArray("unix:path=/var/run/dbus/system_bus_socket") : named;
}

// On the greeting's thread, which no one waits for: a silent bus holds it
// for the rest of the run.
void greet(const QByteArray& address)
{
    const bool answered = CBusGreeting::Greet(address) == CBusGreeting::Answer::Answered;
    // Taken out under the lock but run after it, so a call may use CSystemBus itself without
    // deadlock. When the bus is absent they are dropped unrun.
    std::vector<std::function<void()>> calls;
    {
        const std::lock_guard lock(state().mutex);
        state().greeting = answered ? Greeting::Answered : Greeting::Absent;
        calls.swap(state().waiting);
    }
    state().changed.notify_all();
    if (!answered)
        return;
    for (const std::function<void()>& call : calls)
        call();
}

} // namespace

void CSystemBus::Greet()
{
    const std::lock_guard lock(state().mutex);
    if (state().greeting != Greeting::NotStarted)
        return;
    state().greeting = Greeting::Waiting;
    std::thread(greet, systemBusAddress()).detach();
}

bool CSystemBus::Answered(int waitMs, const std::function<bool()>& cancelled)
{
    Greet();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    std::unique_lock lock(state().mutex);
    // Nothing notifies of a cancel, so the wait wakes after at most 20 ms to ask again.
    // cancelled() runs with the mutex held and must not call CSystemBus. With waitMs 0 the loop is
    // skipped.
    while (state().greeting == Greeting::Waiting && std::chrono::steady_clock::now() < deadline
           && !(cancelled && cancelled()))
        state().changed.wait_for(lock, std::chrono::milliseconds(20));
    return state().greeting == Greeting::Answered;
}

void CSystemBus::WhenAnswered(std::function<void()> call)
{
    Greet();
    std::unique_lock lock(state().mutex);
    if (state().greeting == Greeting::Waiting) {
        state().waiting.push_back(std::move(call));
        return;
    }
    if (state().greeting == Greeting::Answered) {
        lock.unlock();
        // A thread of its own, so the caller is not held up by the call.
        std::thread(std::move(call)).detach();
    }
}
