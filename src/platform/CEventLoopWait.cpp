#include "platform/CEventLoopWait.h"

#include "platform/CBoundedCall.h"
#include "platform/WindowThreadWaits.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <vector>

namespace {

std::atomic<bool> g_ending{false};

// The loops of the waits that end with the program, innermost last; the
// GUI thread's alone.
std::vector<QEventLoop*>& endingLoops()
{
    static std::vector<QEventLoop*> loops;
    return loops;
}

bool onTheGuiThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

} // namespace

struct CEventLoopWait::State {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    QEventLoop* loop = nullptr; // while the GUI thread serves it
};

CEventLoopWait::CEventLoopWait()
    : m_state(std::make_shared<State>())
{
}

CEventLoopWait::~CEventLoopWait() = default;

std::function<void()> CEventLoopWait::DoneCall() const
{
    return [state = m_state] {
        const std::lock_guard lock(state->mutex);
        state->done = true;
        state->changed.notify_all();
        // Posted under the lock: the loop is not taken apart meanwhile,
        // and its end takes a quit still queued with it.
        if (state->loop)
            QMetaObject::invokeMethod(state->loop, &QEventLoop::quit, Qt::QueuedConnection);
    };
}

bool CEventLoopWait::Wait(std::optional<Clock::time_point> deadline, AtTheEnd atTheEnd)
{
    WindowThreadWaits::Note("CEventLoopWait::Wait");
    const bool ends = atTheEnd == AtTheEnd::Ends;
    const auto cutShort = [&] { return (ends && g_ending) || (deadline && Clock::now() >= *deadline); };
    const auto done = [this] {
        const std::lock_guard lock(m_state->mutex);
        return m_state->done;
    };
    while (onTheGuiThread() && !done() && !cutShort()) {
        if (!serveLoop(deadline, ends))
            break; // no loop runs any more: the application quit
    }
    std::unique_lock lock(m_state->mutex);
    if (m_state->done || cutShort())
        return m_state->done;
    if (deadline)
        return m_state->changed.wait_until(lock, *deadline, [this] { return m_state->done; });
    m_state->changed.wait(lock, [this] { return m_state->done; });
    return true;
}

bool CEventLoopWait::serveLoop(std::optional<Clock::time_point> deadline, bool ends)
{
    QEventLoop loop;
    {
        const std::lock_guard lock(m_state->mutex);
        if (m_state->done)
            return true;
        m_state->loop = &loop;
    }
    bool timedOut = false;
    QTimer timer;
    if (deadline) {
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, &loop, [&loop, &timedOut] {
            timedOut = true;
            loop.quit();
        });
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
        timer.start(std::max(left, std::chrono::milliseconds(0)));
    }
    if (ends)
        endingLoops().push_back(&loop);
    loop.exec();
    if (ends)
        std::erase(endingLoops(), &loop);
    const std::lock_guard lock(m_state->mutex);
    m_state->loop = nullptr;
    // Ended by none of the wait's own causes: the application quit.
    return m_state->done || timedOut || (ends && g_ending);
}

void CEventLoopWait::EndWaits()
{
    g_ending = true;
    for (QEventLoop* loop : endingLoops())
        loop->quit();
}

bool CEventLoopWait::Ending()
{
    return g_ending;
}

std::optional<QList<CBoundedPathQuery::Kind>> CEventLoopWait::KindsOf(const QStringList& paths, AtTheEnd atTheEnd,
                                                                      std::optional<Clock::time_point> deadline)
{
    using Kind = CBoundedPathQuery::Kind;
    return Gather<Kind>(
        paths.size(),
        [&paths](qsizetype index, Give<Kind> give) {
            CBoundedPathQuery::SubmitKindOf(paths.at(index), std::move(give));
        },
        deadline, atTheEnd);
}

void CEventLoopWait::runToItsEnd(const std::function<void()>& work)
{
    CEventLoopWait wait;
    // `work` and what it touches live on this frame until the wait ends,
    // which it does only once the work has.
    if (!CBoundedCall::Start([&work, done = wait.DoneCall()] {
            work();
            done();
        })) {
        work();
        return;
    }
    wait.Wait();
}
