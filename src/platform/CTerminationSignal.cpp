#include "platform/CTerminationSignal.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <ctime>
#include <memory>
#include <mutex>
#include <semaphore.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// [0] is written by the handler, [1] read on the GUI thread.
int g_signalSocket[2] = {-1, -1};
// Signals the GUI thread has not taken yet: only the handler counts them,
// so a byte that reaches the socket from anywhere else ends nothing.
std::atomic<int> g_unheard{0};
static_assert(std::atomic<int>::is_always_lock_free);
// Posted by the handler for the watchdog (sem_post may run in a handler).
sem_t g_watchdogWake;
std::once_flag g_watchdogWakeMade;
std::once_flag g_watchdogStarted;
std::mutex g_forcedEndMutex;
CTerminationSignal::ForcedEnd g_forcedEnd;

void onTerminationSignal(int)
{
    const int savedErrno = errno;
    g_unheard.fetch_add(1);
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalSocket[0], &byte, 1);
    ::sem_post(&g_watchdogWake);
    errno = savedErrno;
}

void makeWatchdogWake()
{
    std::call_once(g_watchdogWakeMade, [] { ::sem_init(&g_watchdogWake, 0, 0); });
}

// Empties the socket; true when a signal came since the last call.
bool takeSignal()
{
    char bytes[64];
    while (::read(g_signalSocket[1], bytes, sizeof bytes) > 0) { }
    return g_unheard.exchange(0) > 0;
}

milliseconds processorTime()
{
    timespec used{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return std::chrono::duration_cast<milliseconds>(std::chrono::seconds(used.tv_sec)
                                                    + std::chrono::nanoseconds(used.tv_nsec));
}

// Returns once the program, told to end at `signalled`, has had its grace
// and waits on something that does not work (or its last chance is over).
void waitUntilStuck(Clock::time_point signalled)
{
    constexpr milliseconds kWindow(500);
    constexpr milliseconds kIdleUse(50); // of each window: waiting, not working
    std::this_thread::sleep_until(signalled + milliseconds(CTerminationSignal::kGraceMs));
    while (Clock::now() < signalled + milliseconds(CTerminationSignal::kLastChanceMs)) {
        const milliseconds before = processorTime();
        std::this_thread::sleep_for(kWindow);
        if (processorTime() - before < kIdleUse)
            return;
    }
}

// Runs the save on a thread of its own and waits for it at most its bound:
// the save itself may meet what holds the program.
void saveWithin(std::function<void()> save, int boundMs)
{
    if (!save)
        return;
    struct Done {
        std::mutex mutex;
        std::condition_variable changed;
        bool done = false;
    };
    const auto done = std::make_shared<Done>();
    std::thread([done, save = std::move(save)] {
        save();
        const std::lock_guard lock(done->mutex);
        done->done = true;
        done->changed.notify_all();
    }).detach();
    std::unique_lock lock(done->mutex);
    done->changed.wait_for(lock, milliseconds(boundMs), [&] { return done->done; });
}

void watch()
{
    while (::sem_wait(&g_watchdogWake) != 0) {
        // interrupted: wait on
    }
    waitUntilStuck(Clock::now());
    CTerminationSignal::ForcedEnd end;
    {
        const std::lock_guard lock(g_forcedEndMutex);
        end = g_forcedEnd;
    }
    saveWithin(std::move(end.lastSave), end.saveBoundMs);
    ::_exit(end.exitCode);
}

} // namespace

bool CTerminationSignal::Install(QObject* parent, std::function<void()> onSignal)
{
    if (g_signalSocket[0] < 0) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalSocket) != 0)
            return false;
        makeWatchdogWake();
        struct sigaction action = {};
        action.sa_handler = onTerminationSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGTERM, &action, nullptr);
        ::sigaction(SIGINT, &action, nullptr);
        // A closed terminal or a lost session ends the program as SIGTERM
        // does, unless it was started to outlive them (nohup).
        struct sigaction hangUp = {};
        if (::sigaction(SIGHUP, nullptr, &hangUp) == 0 && hangUp.sa_handler != SIG_IGN)
            ::sigaction(SIGHUP, &action, nullptr);
    }
    auto* notifier = new QSocketNotifier(g_signalSocket[1], QSocketNotifier::Read, parent);
    QObject::connect(notifier, &QSocketNotifier::activated, parent, [onSignal = std::move(onSignal)] {
        if (takeSignal())
            onSignal();
    });
    return true;
}

void CTerminationSignal::SetForcedEnd(ForcedEnd forcedEnd)
{
    {
        const std::lock_guard lock(g_forcedEndMutex);
        g_forcedEnd = std::move(forcedEnd);
    }
    makeWatchdogWake();
    std::call_once(g_watchdogStarted, [] { std::thread(watch).detach(); });
}
