#include "browser/CFileOperationsJob.h"

#include "platform/CBoundedCall.h"
#include "platform/CBoundedPathQuery.h"
#include "platform/CHeldWritePlaces.h"

#include <QFileInfo>

#include <atomic>
#include <chrono>
#include <mutex>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kProgressEvery = std::chrono::milliseconds(50);

std::function<void(const QString&)>& stepHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

// What one step added to the job's outcome.
void merge(CFileOperationsJob::Outcome& into, CFileOperationsJob::Outcome&& step)
{
    if (step.ending == CFileOperationsJob::Ending::NotDone)
        into.ending = CFileOperationsJob::Ending::NotDone;
    if (!step.Name.isEmpty())
        into.Name = std::move(step.Name);
    if (!step.Reason.isEmpty())
        into.Reason = std::move(step.Reason);
    into.Renamed = step.Renamed;
    into.Moved += step.Moved;
    for (CFileOperations::TrashFailure& failure : step.Failures)
        into.Failures.push_back(std::move(failure));
}

} // namespace

struct CFileOperationsJob::Worker {
    std::vector<Step> steps;
    QString place;
    std::atomic<bool> cancel{false};

    std::mutex mutex; // guards what follows
    CFileOperationsJob* job = nullptr; // none once the job has ended without the worker, or gone
    Outcome outcome; // as far as the ended steps go
    int underWay = -1; // the step in the kernel
    Clock::time_point stepSince;
    bool held = false; // the step under way is counted in CHeldWritePlaces

    // Calls `call` with the job on its thread, while there is one.
    void post(std::function<void(CFileOperationsJob&)> call)
    {
        const std::lock_guard lock(mutex);
        if (job)
            QMetaObject::invokeMethod(
                job, [job = job, call = std::move(call)] { call(*job); }, Qt::QueuedConnection);
    }
    // Marks the step under way as held by its disk; false when none is.
    bool markHeld()
    {
        const std::lock_guard lock(mutex);
        if (underWay < 0 || held)
            return underWay >= 0;
        held = true;
        CHeldWritePlaces::Instance().Hold(place);
        return true;
    }
    void begin(int step)
    {
        const std::lock_guard lock(mutex);
        underWay = step;
        stepSince = Clock::now();
    }
    void finish(Outcome&& step)
    {
        const std::lock_guard lock(mutex);
        merge(outcome, std::move(step));
        underWay = -1;
        if (std::exchange(held, false))
            CHeldWritePlaces::Instance().Release(place);
    }
    void run();
};

void CFileOperationsJob::Worker::run()
{
    const int total = static_cast<int>(steps.size());
    Clock::time_point told;
    for (int at = 0; at < total; ++at) {
        if (cancel) {
            const std::lock_guard lock(mutex);
            for (int rest = at; rest < total; ++rest)
                outcome.NotBegun << steps[rest].Path;
            outcome.ending = Ending::Cancelled;
            break;
        }
        begin(at);
        if (stepHook())
            stepHook()(steps[at].Path);
        Outcome step;
        step.ending = Ending::Done;
        steps[at].Run(step);
        finish(std::move(step));
        if (Clock::now() - told >= kProgressEvery || at + 1 == total) {
            told = Clock::now();
            const QString next = at + 1 < total ? steps[at + 1].Path : QString();
            post([done = at + 1, total, next](CFileOperationsJob& job) { emit job.progress(done, total, next); });
        }
    }
    Outcome ended;
    {
        const std::lock_guard lock(mutex);
        ended = outcome;
    }
    post([ended](CFileOperationsJob& job) { job.end(ended); });
}

CFileOperationsJob::CFileOperationsJob(Kind kind, QString where, std::vector<Step> steps)
    : m_kind(kind)
    , m_where(std::move(where))
    , m_worker(std::make_shared<Worker>())
{
    m_worker->steps = std::move(steps);
    m_worker->outcome.ending = Ending::Done;
    m_worker->job = this;
    m_stepWatch.setInterval(250);
    connect(&m_stepWatch, &QTimer::timeout, this, &CFileOperationsJob::lookAtTheStep);
    m_cancelWait.setSingleShot(true);
    m_cancelWait.setInterval(kCancelAnswerMs);
    connect(&m_cancelWait, &QTimer::timeout, this, &CFileOperationsJob::leaveWorker);
}

std::unique_ptr<CFileOperationsJob> CFileOperationsJob::NewFolder(const QString& folder)
{
    std::vector<Step> steps{{folder, [folder](Outcome& step) {
                                 step.Name = CFileOperations::MakeNewFolder(folder, &step.Reason);
                                 if (step.Name.isEmpty())
                                     step.ending = Ending::NotDone;
                             }}};
    return std::unique_ptr<CFileOperationsJob>(new CFileOperationsJob(Kind::NewFolder, folder, std::move(steps)));
}

std::unique_ptr<CFileOperationsJob> CFileOperationsJob::Rename(const QString& folder, const QString& oldName,
                                                               const QString& newName)
{
    const QString path = folder.endsWith(QLatin1Char('/')) ? folder + oldName : folder + QLatin1Char('/') + oldName;
    std::vector<Step> steps{{path, [folder, oldName, newName](Outcome& step) {
                                 step.Renamed = CFileOperations::Rename(folder, oldName, newName, &step.Reason);
                                 step.Name = newName;
                                 if (step.Renamed != CFileOperations::RenameResult::Renamed)
                                     step.ending = Ending::NotDone;
                             }}};
    return std::unique_ptr<CFileOperationsJob>(new CFileOperationsJob(Kind::Rename, path, std::move(steps)));
}

std::unique_ptr<CFileOperationsJob> CFileOperationsJob::MoveToTrash(const QStringList& paths)
{
    std::vector<Step> steps;
    steps.reserve(paths.size());
    for (const QString& path : paths) {
        steps.push_back({path, [path](Outcome& step) {
                             if (std::optional<CFileOperations::TrashFailure> failure =
                                     CFileOperations::MoveToTrash(path)) {
                                 step.ending = Ending::NotDone;
                                 step.Failures.push_back(std::move(*failure));
                             } else {
                                 step.Moved << path;
                             }
                         }});
    }
    return std::unique_ptr<CFileOperationsJob>(
        new CFileOperationsJob(Kind::MoveToTrash, paths.value(0), std::move(steps)));
}

CFileOperationsJob::~CFileOperationsJob()
{
    m_worker->cancel = true;
    const std::lock_guard lock(m_worker->mutex);
    m_worker->job = nullptr;
}

int CFileOperationsJob::StepCount() const
{
    return static_cast<int>(m_worker->steps.size());
}

void CFileOperationsJob::Start()
{
    // Known to the path's place from earlier looks alone: never waits.
    m_worker->place = CBoundedPathQuery::PlaceOf(m_where);
    Outcome refused;
    refused.ending = Ending::NotDone;
    if (CHeldWritePlaces::Instance().Holds(m_worker->place) || CBoundedPathQuery::MeetsASilentVolume(m_where))
        refused.Reason = CBoundedPathQuery::NoAnswerText(m_where);
    else if (!CBoundedCall::Start([worker = m_worker] { worker->run(); }))
        refused.Reason = QStringLiteral("No thread could be started for it.");
    if (!refused.Reason.isEmpty()) {
        for (const Step& step : m_worker->steps)
            refused.NotBegun << step.Path;
        QMetaObject::invokeMethod(
            this, [this, refused] { end(refused); }, Qt::QueuedConnection);
        return;
    }
    m_stepWatch.start();
}

void CFileOperationsJob::Cancel()
{
    m_worker->cancel = true;
    if (!m_ended && !m_cancelWait.isActive())
        m_cancelWait.start();
}

void CFileOperationsJob::end(const Outcome& outcome)
{
    if (std::exchange(m_ended, true))
        return;
    m_stepWatch.stop();
    m_cancelWait.stop();
    m_outcome = outcome;
    emit finished();
}

void CFileOperationsJob::lookAtTheStep()
{
    if (m_worker->cancel)
        return; // the user has gone on already
    QString path;
    {
        const std::lock_guard lock(m_worker->mutex);
        const int step = m_worker->underWay;
        if (step < 0 || m_worker->held || Clock::now() - m_worker->stepSince < std::chrono::milliseconds(kWaitingMs))
            return;
        path = m_worker->steps[step].Path;
    }
    if (m_worker->markHeld())
        emit waitingForDisk(path);
}

void CFileOperationsJob::leaveWorker()
{
    if (m_ended)
        return;
    // Counted before the worker is let go, so that a later write there is
    // refused while this one is held.
    m_worker->markHeld();
    Outcome left;
    {
        const std::lock_guard lock(m_worker->mutex);
        const int step = m_worker->underWay;
        if (step < 0) {
            // Between two steps: it comes to the cancel at once.
            m_cancelWait.start();
            return;
        }
        m_worker->job = nullptr;
        left = m_worker->outcome;
        left.ending = Ending::LeftToTheDisk;
        left.HeldPath = m_worker->steps[step].Path;
        for (size_t rest = step + 1; rest < m_worker->steps.size(); ++rest)
            left.NotBegun << m_worker->steps[rest].Path;
    }
    end(left);
}

void CFileOperationsJob::SetStepHookForTesting(std::function<void(const QString&)> hook)
{
    stepHook() = std::move(hook);
}
