#include "settings/CPDFSettingsFileJob.h"

#include "platform/CAtomicFileWriter.h"
#include "platform/CBoundedCall.h"
#include "platform/CBoundedPathQuery.h"
#include "platform/CHeldWritePlaces.h"
#include "settings/CPDFSettingsProjectFile.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

} // namespace

struct CPDFSettingsFileJob::Worker {
    Kind kind = Kind::Save;
    QString path;
    QMap<QString, QVariant> settings; // a save's
    QString place;
    std::atomic<bool> cancel{false};

    std::mutex mutex; // guards what follows
    CPDFSettingsFileJob* job = nullptr; // none once the job has ended without the worker, or gone
    bool running = false;
    bool replacing = false; // a save's rename has begun: a cancel no longer stops it
    Clock::time_point since;
    bool held = false; // counted in CHeldWritePlaces

    // Counts the worker as held by its disk; false when it has ended.
    bool markHeld()
    {
        const std::lock_guard lock(mutex);
        if (running && !held) {
            held = true;
            CHeldWritePlaces::Instance().Hold(place);
        }
        return running;
    }
    // Whether a save may replace the file: not once cancelled.
    bool mayReplace()
    {
        const std::lock_guard lock(mutex);
        replacing = !cancel;
        return replacing;
    }
    Outcome save();
    Outcome load();
    void run();
};

CPDFSettingsFileJob::Outcome CPDFSettingsFileJob::Worker::save()
{
    Outcome outcome;
    QByteArray text;
    if (!CPDFSettingsProjectFile::Text(settings, text, outcome.Reason))
        return outcome;
    CAtomicFileWriter writer(path);
    if (!writer.open() || !writer.write(text)) {
        outcome.Reason = writer.errorString();
        return outcome;
    }
    if (!mayReplace()) {
        writer.cancel();
        outcome.ending = Ending::Cancelled;
        return outcome;
    }
    if (!writer.commit()) {
        outcome.Reason = writer.errorString();
        return outcome;
    }
    outcome.ending = Ending::Done;
    return outcome;
}

CPDFSettingsFileJob::Outcome CPDFSettingsFileJob::Worker::load()
{
    Outcome outcome;
    if (CPDFSettingsProjectFile::ReadHere(path, outcome.Values, &outcome.Reason))
        outcome.ending = Ending::Done;
    if (cancel) {
        outcome.ending = Ending::Cancelled;
        outcome.Values.clear();
    }
    return outcome;
}

void CPDFSettingsFileJob::Worker::run()
{
    const Outcome outcome = kind == Kind::Save ? save() : load();
    const std::lock_guard lock(mutex);
    running = false;
    if (std::exchange(held, false))
        CHeldWritePlaces::Instance().Release(place);
    if (job)
        QMetaObject::invokeMethod(
            job, [job = job, outcome] { job->end(outcome); }, Qt::QueuedConnection);
}

CPDFSettingsFileJob::CPDFSettingsFileJob(Kind kind, QString path)
    : m_kind(kind)
    , m_path(std::move(path))
    , m_worker(std::make_shared<Worker>())
{
    m_worker->kind = kind;
    m_worker->path = m_path;
    m_worker->job = this;
    m_watch.setInterval(250);
    connect(&m_watch, &QTimer::timeout, this, &CPDFSettingsFileJob::lookAtTheWorker);
    m_cancelWait.setSingleShot(true);
    m_cancelWait.setInterval(kCancelAnswerMs);
    connect(&m_cancelWait, &QTimer::timeout, this, &CPDFSettingsFileJob::leaveWorker);
}

std::unique_ptr<CPDFSettingsFileJob> CPDFSettingsFileJob::Save(const QString& path, QMap<QString, QVariant> settings)
{
    std::unique_ptr<CPDFSettingsFileJob> job(new CPDFSettingsFileJob(Kind::Save, path));
    job->m_worker->settings = std::move(settings);
    return job;
}

std::unique_ptr<CPDFSettingsFileJob> CPDFSettingsFileJob::Load(const QString& path)
{
    return std::unique_ptr<CPDFSettingsFileJob>(new CPDFSettingsFileJob(Kind::Load, path));
}

std::unique_ptr<CPDFSettingsFileJob> CPDFSettingsFileJob::Decided(Kind kind, const QString& path,
                                                                  const SettingsFileResult& result)
{
    std::unique_ptr<CPDFSettingsFileJob> job(new CPDFSettingsFileJob(kind, path));
    job->m_decided = Outcome{result ? Ending::Done : Ending::NotDone, result.Reason(), {}};
    return job;
}

CPDFSettingsFileJob::~CPDFSettingsFileJob()
{
    m_worker->cancel = true;
    const std::lock_guard lock(m_worker->mutex);
    m_worker->job = nullptr;
}

void CPDFSettingsFileJob::Start()
{
    if (m_decided) {
        endAtOnce(*m_decided);
        return;
    }
    // Known from earlier looks alone: never waits.
    m_worker->place = CBoundedPathQuery::PlaceOf(m_path);
    Outcome refused;
    if (CHeldWritePlaces::Instance().Holds(m_worker->place) || CBoundedPathQuery::MeetsASilentVolume(m_path)) {
        refused.Reason = CPDFSettingsProjectFile::NoAnswerReason();
        endAtOnce(refused);
        return;
    }
    {
        const std::lock_guard lock(m_worker->mutex);
        m_worker->running = true;
        m_worker->since = Clock::now();
    }
    if (!CBoundedCall::Start([worker = m_worker] { worker->run(); })) {
        m_worker->running = false;
        refused.Reason = QStringLiteral("no thread could be started for it");
        endAtOnce(refused);
        return;
    }
    m_watch.start();
}

void CPDFSettingsFileJob::Cancel()
{
    m_worker->cancel = true;
    if (!m_ended && !m_cancelWait.isActive())
        m_cancelWait.start();
}

void CPDFSettingsFileJob::end(const Outcome& outcome)
{
    if (std::exchange(m_ended, true))
        return;
    m_watch.stop();
    m_cancelWait.stop();
    m_outcome = outcome;
    emit finished();
}

void CPDFSettingsFileJob::endAtOnce(const Outcome& outcome)
{
    QMetaObject::invokeMethod(
        this, [this, outcome] { end(outcome); }, Qt::QueuedConnection);
}

void CPDFSettingsFileJob::lookAtTheWorker()
{
    if (m_worker->cancel)
        return; // the user has gone on already
    {
        const std::lock_guard lock(m_worker->mutex);
        if (!m_worker->running || m_worker->held
            || Clock::now() - m_worker->since < std::chrono::milliseconds(kWaitingMs))
            return;
    }
    if (m_worker->markHeld())
        emit waitingForDisk(m_path);
}

void CPDFSettingsFileJob::leaveWorker()
{
    if (m_ended)
        return;
    // Counted before the worker is let go, so that a later write there is
    // refused while this one is held.
    if (!m_worker->markHeld())
        return; // it has ended: its outcome is on its way
    Outcome left;
    {
        const std::lock_guard lock(m_worker->mutex);
        if (!m_worker->running)
            return;
        m_worker->job = nullptr;
        // Before the rename the worker stops at the cancel whenever its disk
        // lets it go on; after, the file may still be replaced.
        left.ending = m_worker->replacing ? Ending::LeftToTheDisk : Ending::Cancelled;
    }
    left.Reason = CPDFSettingsProjectFile::NoAnswerReason();
    end(left);
}
