#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

// A job on the disk (a write, or a read the window's thread must not make)
// carried out step by step on a worker thread that the job never waits
// for: a step the disk holds in the kernel holds only the worker. The job
// tells its caller, on the caller's thread, how far it has come, when a
// step has waited on its disk for kWaitingMs ("waiting for the disk"), and
// how it ended (CDiskJobOf keeps the outcome).
//
// A step held by its disk is counted in CHeldWritePlaces until it comes
// back, also after the job has left it there, so that a later job on that
// disk is refused at once instead of holding one more thread.
class CDiskJob : public QObject
{
    Q_OBJECT
protected:
    struct Core;

public:
    enum class Ending {
        Done,
        NotDone, // Reason says why
        Cancelled, // nothing not yet begun was begun; the step under way changed nothing
        LeftToTheDisk, // the step the disk still holds may yet be done
    };
    // What every job tells of its end; a job's own outcome adds what its
    // steps did, and how one step's outcome adds to the job's (Merge).
    struct Outcome {
        Ending ending = Ending::NotDone;
        QString Reason; // why it was not done
        QStringList NotBegun; // never tried: the job was refused, cancelled or left first
        QString HeldPath; // left to the disk: the path of the step it holds
        QString HeldPlace; // and the disk (mount point) that path leads to

        // Takes the ending and reason of one step.
        void Merge(Outcome& step);
    };
    // The job's words for a job that begins nothing, or is left to its disk.
    struct Refusals {
        QString NoAnswer; // its disk does not answer (also when left)
        QString NoThread; // no worker could be started
    };

    // A step in the kernel this long waits for its disk.
    static constexpr int kWaitingMs = 3000;
    // How long a cancelled job gives the step under way to end before it
    // leaves it to the disk.
    static constexpr int kCancelAnswerMs = 500;

    // Stops asking for more steps; never waits.
    ~CDiskJob() override;

    // The path the job is about; its place is the disk the job waits on.
    QString Where() const { return m_where; }
    int StepCount() const;

    // Starts the worker; finished() follows on this thread in every case.
    // Where an earlier job on the same disk is still held there, or the
    // disk is known not to answer, nothing is begun and the job ends at
    // once as not done.
    virtual void Start() = 0;
    // Nothing not yet begun is begun. A step under way that does not end
    // within kCancelAnswerMs is left to the disk, and the job ends.
    void Cancel();
    bool Ended() const { return m_ended; }

    // Tests: called on the worker before each step, with its path; set
    // only while no job runs.
    static void SetStepHookForTesting(std::function<void(const QString& path)> hook);

    // What a step asks of its job while it runs on the worker.
    class Gate
    {
    public:
        bool Cancelled() const;
        // For a step whose change is made by one last call (a rename over
        // the file): true, once only, when it may make it; false once the
        // job is cancelled, and the step must then change nothing. A job
        // left before this is cancelled; after, it is left to the disk.
        bool MayChange();

    private:
        friend struct CDiskJob::Core;
        explicit Gate(Core& core)
            : m_core(core)
        {
        }
        Core& m_core;
    };

signals:
    // `done` of `total` steps ended; `current` is the path of the next.
    void progress(int done, int total, const QString& current);
    // The step on `path` has waited on its disk for kWaitingMs; `place` is
    // the disk (mount point) the path leads to, links followed.
    void waitingForDisk(const QString& path, const QString& place);
    void finished();

protected:
    using Clock = std::chrono::steady_clock;

    // What the worker shares with the job: it outlives a job that left it.
    struct Core {
        virtual ~Core() = default;
        // Runs the steps on the worker and posts the outcome to the job.
        virtual void run() = 0;

        QStringList paths; // a step's each
        QString place; // the job's, as far as the window's thread knows
        std::atomic<bool> cancel{false};

        std::mutex mutex; // guards what follows
        CDiskJob* job = nullptr; // none once the job has ended without the worker, or gone
        int underWay = -1; // the step in the kernel
        bool mayYetBeDone = false; // the step under way would change the disk were it left now
        Clock::time_point since;
        bool held = false; // the step under way is counted in CHeldWritePlaces
        QString stepFolder; // of the step under way, or the last

        // Marks the step under way as held by its disk; false when none is.
        bool markHeld();
        // Under way from now; false, and nothing under way, once cancelled.
        bool begin(int step, bool changesAtOnce);
        // The step under way has come back; with `mutex` held.
        void stepEnded();
        // Tells the job how far the steps have come, now and then.
        void tellProgress(int done, Clock::time_point& told);
        // Calls `call` with the job on its thread, while there is one.
        void post(std::function<void(CDiskJob&)> call);
        Gate gate() { return Gate(*this); }
    };

    CDiskJob(QString where, std::shared_ptr<Core> core, Refusals refusals);

    // Starts the worker; otherwise says why it could not be.
    bool startWorker(QString& refused);
    // Marks the job ended, once; false when it had ended already.
    bool markEnded();
    const Refusals& refusals() const { return m_refusals; }
    // After kCancelAnswerMs of a cancel: leaves the step under way to the
    // disk, or looks again once one is under way.
    virtual void leaveWorker() = 0;
    void lookAgainAfterCancel() { m_cancelWait.start(); }

private:
    void lookAtTheStep();

    QString m_where;
    std::shared_ptr<Core> m_core;
    Refusals m_refusals;
    bool m_ended = false;
    QTimer m_stepWatch; // how long the step under way has been in the kernel
    QTimer m_cancelWait;
};
