#include "platform/CTerminationSignal.h"

#include "platform/CBoundedCall.h"
#include "platform/CProfileStore.h"
#include "platform/CUnfinishedWrites.h"

#include <QSocketNotifier>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <mutex>
#include <pthread.h>
#include <semaphore.h>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// [0] is written when a signal is heard, [1] read on the GUI thread.
int g_signalSocket[2] = {-1, -1};
// Signals the GUI thread has not taken yet: only a heard signal counts, so
// a byte that reaches the socket from anywhere else ends nothing.
std::atomic<int> g_unheard{0};
static_assert(std::atomic<int>::is_always_lock_free);
// Posted for the watchdog (sem_post may run in a signal handler).
sem_t g_watchdogWake;
std::once_flag g_setUp;
std::once_flag g_watchdogStarted;

// Whether the forced end may still come: the ordinary end's last steps
// and the watchdog each take the state from Armed, once.
enum ForcedEndState : int { Armed, Forcing, Disarmed };
std::atomic<int> g_state{Armed};

// Made once and never destroyed: the watchdog may read it however late.
struct ForcedEndHeld {
    std::mutex mutex;
    CTerminationSignal::ForcedEnd end;
};

ForcedEndHeld& forcedEnd()
{
    static auto* const held = new ForcedEndHeld;
    return *held;
}

// Async-signal-safe: it runs in the signal handler too.
void hear()
{
    const int savedErrno = errno;
    g_unheard.fetch_add(1);
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalSocket[0], &byte, 1);
    ::sem_post(&g_watchdogWake);
    errno = savedErrno;
}

void onTerminationSignal(int)
{
    hear();
}

// The signals taken; SIGHUP only when the program was not started to
// outlive a closed terminal or a lost session (nohup).
sigset_t terminationSignals()
{
    sigset_t taken;
    sigemptyset(&taken);
    sigaddset(&taken, SIGTERM);
    sigaddset(&taken, SIGINT);
    struct sigaction hangUp = {};
    if (::sigaction(SIGHUP, nullptr, &hangUp) == 0 && hangUp.sa_handler != SIG_IGN)
        sigaddset(&taken, SIGHUP);
    return taken;
}

// The socket, the watchdog's wake and the handler, once; false when the
// socket cannot be made.
bool setUp()
{
    std::call_once(g_setUp, [] {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalSocket) != 0)
            return;
        ::sem_init(&g_watchdogWake, 0, 0);
        const sigset_t taken = terminationSignals();
        struct sigaction action = {};
        action.sa_handler = onTerminationSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (const int signal : {SIGTERM, SIGINT, SIGHUP})
            if (sigismember(&taken, signal) == 1)
                ::sigaction(signal, &action, nullptr);
    });
    return g_signalSocket[0] >= 0;
}

// The one thread that takes the signals, which every thread blocks.
void takeSignals(sigset_t taken)
{
    for (;;) {
        if (::sigwaitinfo(&taken, nullptr) > 0)
            hear();
    }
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

void watch()
{
    while (::sem_wait(&g_watchdogWake) != 0) {
        // interrupted: wait on
    }
    waitUntilStuck(Clock::now());
    int armed = Armed;
    if (!g_state.compare_exchange_strong(armed, Forcing))
        return; // the ordinary end is taking the program apart
    CTerminationSignal::ForcedEnd end;
    {
        const std::lock_guard lock(forcedEnd().mutex);
        end = forcedEnd().end;
    }
    // No half-written file of ours stays in a user's folder; each of these
    // may meet the disk that holds the program.
    CBoundedCall::RunWithin(CUnfinishedWrites::RemoveAll, ForcedEndBounds::kRemoveTemporaryMs);
    if (end.lastSave)
        CBoundedCall::RunWithin(std::move(end.lastSave), std::min(end.saveBoundMs, ForcedEndBounds::kLastSaveMs));
    // The stand-in config folder goes last: the last save may have used it.
    CBoundedCall::RunWithin(CProfileStore::RemoveConfigStandInAtForcedEnd, ForcedEndBounds::kRemoveStandInMs);
    ::_exit(end.exitCode);
}

// False when no thread could be made for it.
bool startWatchdog()
{
    bool started = true;
    std::call_once(g_watchdogStarted, [&started] {
        try {
            std::thread(watch).detach();
        } catch (const std::system_error&) {
            started = false;
        }
    });
    return started;
}

} // namespace

bool CTerminationSignal::Start(int exitCode)
{
    {
        const std::lock_guard lock(forcedEnd().mutex);
        forcedEnd().end.exitCode = exitCode;
    }
    if (!setUp())
        return false;
    const sigset_t taken = terminationSignals();
    sigset_t before;
    ::pthread_sigmask(SIG_BLOCK, &taken, &before);
    try {
        std::thread(takeSignals, taken).detach();
    } catch (const std::system_error&) {
        ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
        startWatchdog();
        return false;
    }
    return startWatchdog();
}

bool CTerminationSignal::Install(QObject* parent, std::function<void()> onSignal)
{
    if (!setUp())
        return false;
    auto* notifier = new QSocketNotifier(g_signalSocket[1], QSocketNotifier::Read, parent);
    QObject::connect(notifier, &QSocketNotifier::activated, parent, [onSignal = std::move(onSignal)] {
        if (takeSignal())
            onSignal();
    });
    return true;
}

void CTerminationSignal::SetForcedEnd(ForcedEnd end)
{
    {
        const std::lock_guard lock(forcedEnd().mutex);
        forcedEnd().end = std::move(end);
    }
    if (setUp())
        startWatchdog();
}

void CTerminationSignal::Disarm()
{
    int armed = Armed;
    if (g_state.compare_exchange_strong(armed, Disarmed) || armed == Disarmed)
        return;
    // The forced end has begun and ends the process within its bound.
    for (;;)
        ::pause();
}
