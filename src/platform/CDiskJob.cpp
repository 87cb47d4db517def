/*
 * Carries out a job's steps on a worker thread while the caller's thread watches them with timers.
 * Both sides share a Core that either may outlive the other's interest in: the worker marks there
 * when a step begins and ends, and the timers read those marks under the same mutex to notice a
 * slow step or to leave it after a cancel. News travels back as queued calls, and stops once the
 * Core's job pointer is cleared.
 */
#include "platform/CDiskJob.h"

#include "platform/CBoundedCall.h"
#include "platform/CBoundedPathQuery.h"
#include "platform/CHeldWritePlaces.h"

#include <QFileInfo>

#include <utility>

namespace {

constexpr auto kProgressEvery = std::chrono::milliseconds(50);

std::function<void(const QString&)>& stepHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

} // namespace

void CDiskJob::Outcome::Merge(Outcome& step)
{
    // A later step that is done does not clear an earlier failure: Done, NotDone, Done merges to
    // NotDone. Of several failures the last one stands.
    if (step.ending != Ending::Done)
        ending = step.ending;
    if (!step.Reason.isEmpty())
        Reason = std::move(step.Reason);
}

bool CDiskJob::Gate::Cancelled() const
{
    return m_core.cancel;
}

bool CDiskJob::Gate::MayChange()
{
    const std::lock_guard lock(m_core.mutex);
    // Written under the mutex that leaveWorker reads it with, so a job left during this step ends
    // as LeftToTheDisk if this was true, and as Cancelled if not.
    m_core.mayYetBeDone = !m_core.cancel;
    return m_core.mayYetBeDone;
}

bool CDiskJob::Core::markHeld()
{
    const std::lock_guard lock(mutex);
    // The exchange makes Hold run once per step however often this is called, to match the single
    // Release in stepEnded.
    if (underWay >= 0 && !std::exchange(held, true))
        CHeldWritePlaces::Instance().Hold(place);
    return underWay >= 0;
}

bool CDiskJob::Core::begin(int step, bool changesAtOnce)
{
    const QString folder = QFileInfo(paths[step]).absolutePath();
    bool newFolder = false;
    {
        const std::lock_guard lock(mutex);
        if (cancel)
            return false;
        underWay = step;
        mayYetBeDone = changesAtOnce;
        since = Clock::now();
        newFolder = std::exchange(stepFolder, folder) != folder;
    }
    // The door's walk to the step's folder notes, name by name, where its
    // links lead, also into a disk that then holds the step: the window's
    // thread names that disk (PlaceOf) from what is known, never waiting.
    if (newFolder)
        CBoundedPathQuery::Submit(
            folder, [] {}, [](bool) {});
    if (stepHook())
        stepHook()(paths[step]);
    return true;
}

void CDiskJob::Core::stepEnded()
{
    underWay = -1;
    if (std::exchange(held, false))
        CHeldWritePlaces::Instance().Release(place);
}

void CDiskJob::Core::tellProgress(int done, Clock::time_point& told)
{
    const int total = static_cast<int>(paths.size());
    // The last step is told even within the 50 ms.
    if (Clock::now() - told < kProgressEvery && done < total)
        return;
    told = Clock::now();
    // Empty after the last step, where indexing would run past the end.
    const QString next = paths.value(done);
    post([done, total, next](CDiskJob& job) { emit job.progress(done, total, next); });
}

void CDiskJob::Core::post(std::function<void(CDiskJob&)> call)
{
    // The destructor clears the pointer under this mutex, so the job cannot go before the call is
    // queued.
    const std::lock_guard lock(mutex);
    if (job)
        QMetaObject::invokeMethod(
            job, [job = job, call = std::move(call)] { call(*job); }, Qt::QueuedConnection);
}

CDiskJob::CDiskJob(QString where, std::shared_ptr<Core> core, Refusals refusals)
    : m_where(std::move(where))
    , m_core(std::move(core))
    , m_refusals(std::move(refusals))
{
    m_core->job = this;
    m_stepWatch.setInterval(250);
    connect(&m_stepWatch, &QTimer::timeout, this, &CDiskJob::lookAtTheStep);
    m_cancelWait.setSingleShot(true);
    m_cancelWait.setInterval(kCancelAnswerMs);
    connect(&m_cancelWait, &QTimer::timeout, this, [this] {
        if (!m_ended)
            leaveWorker();
    });
}

CDiskJob::~CDiskJob()
{
    m_core->cancel = true;
    const std::lock_guard lock(m_core->mutex);
    m_core->job = nullptr;
}

int CDiskJob::StepCount() const
{
    return static_cast<int>(m_core->paths.size());
}

void CDiskJob::Cancel()
{
    m_core->cancel = true;
    // A repeated cancel does not push the deadline back.
    if (!m_ended && !m_cancelWait.isActive())
        m_cancelWait.start();
}

void CDiskJob::SetStepHookForTesting(std::function<void(const QString&)> hook)
{
    stepHook() = std::move(hook);
}

bool CDiskJob::startWorker(QString& refused)
{
    // Known to the path's place from earlier looks alone: never waits.
    m_core->place = CBoundedPathQuery::PlaceOf(m_where);
    if (CHeldWritePlaces::Instance().Holds(m_core->place) || CBoundedPathQuery::MeetsASilentVolume(m_where))
        refused = m_refusals.NoAnswer;
    else if (!CBoundedCall::Start([core = m_core] { core->run(); }))
        refused = m_refusals.NoThread;
    else
        m_stepWatch.start();
    // Success is read from the text, so `refused` must come in empty and both refusal texts must
    // have words.
    return refused.isEmpty();
}

bool CDiskJob::markEnded()
{
    if (std::exchange(m_ended, true))
        return false;
    m_stepWatch.stop();
    m_cancelWait.stop();
    return true;
}

void CDiskJob::lookAtTheStep()
{
    if (m_core->cancel)
        return; // the user has gone on already
    QString path;
    {
        const std::lock_guard lock(m_core->mutex);
        const int step = m_core->underWay;
        if (step < 0 || m_core->held || Clock::now() - m_core->since < std::chrono::milliseconds(kWaitingMs))
            return;
        path = m_core->paths[step];
    }
    // Called with the mutex released, since markHeld locks it again. If no step is under way by
    // then, nothing is told.
    if (m_core->markHeld())
        emit waitingForDisk(path, CBoundedPathQuery::PlaceOf(path));
}
