#pragma once

#include "browser/CFileOperations.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

// One file-manager write (New Folder, Rename, Move to Trash) carried out
// step by step (Move to Trash: path by path) on a worker thread that the
// job never waits for: a step the disk holds in the kernel holds only the
// worker. The job tells its caller, on the caller's thread, how far it has
// come, when a step has waited on its disk for kWaitingMs ("waiting for
// the disk"), and how it ended: everything done, not done with the
// system's reason, cancelled (what had not begun was not done), or left
// to the disk (a step the disk still holds may yet be done).
class CFileOperationsJob : public QObject
{
    Q_OBJECT
public:
    enum class Kind { NewFolder, Rename, MoveToTrash };
    enum class Ending { Done, NotDone, Cancelled, LeftToTheDisk };
    struct Outcome {
        Ending ending = Ending::NotDone;
        QString Name; // the folder made, or the new name
        CFileOperations::RenameResult Renamed = CFileOperations::RenameResult::Failed;
        QString Reason; // why it was not done
        QStringList Moved; // moved to the Trash
        std::vector<CFileOperations::TrashFailure> Failures; // tried and still in place
        QStringList NotBegun; // never tried: the job was cancelled or left first
        QString HeldPath; // left to the disk: the path of the step it holds
    };

    // A step in the kernel this long waits for its disk.
    static constexpr int kWaitingMs = 3000;
    // How long a cancelled job gives the step under way to end before it
    // leaves it to the disk.
    static constexpr int kCancelAnswerMs = 500;

    static std::unique_ptr<CFileOperationsJob> NewFolder(const QString& folder);
    static std::unique_ptr<CFileOperationsJob> Rename(const QString& folder, const QString& oldName,
                                                      const QString& newName);
    static std::unique_ptr<CFileOperationsJob> MoveToTrash(const QStringList& paths);
    // Stops asking for more steps; never waits.
    ~CFileOperationsJob() override;

    Kind GetKind() const { return m_kind; }
    // The folder (New Folder), the renamed path, or the first path moved
    // to the Trash.
    QString Where() const { return m_where; }
    int StepCount() const;

    // Starts the worker; finished() follows on this thread in every case.
    // Where an earlier write on the same disk is still held there, nothing
    // is begun and the job ends at once as not done, the disk not answering.
    void Start();
    // Nothing not yet begun is begun. A step under way that does not end
    // within kCancelAnswerMs is left to the disk, and the job ends.
    void Cancel();
    bool Ended() const { return m_ended; }
    const Outcome& GetOutcome() const { return m_outcome; }

    // Tests: called on the worker before each step, with its path; set only
    // while no job runs.
    static void SetStepHookForTesting(std::function<void(const QString& path)> hook);

signals:
    // `done` of `total` steps ended; `current` is the path of the next.
    void progress(int done, int total, const QString& current);
    // The step on `path` has waited on its disk for kWaitingMs.
    void waitingForDisk(const QString& path);
    void finished();

private:
    struct Step {
        QString Path;
        std::function<void(Outcome&)> Run;
    };
    struct Worker;

    CFileOperationsJob(Kind kind, QString where, std::vector<Step> steps);
    void end(const Outcome& outcome);
    void lookAtTheStep();
    void leaveWorker();

    Kind m_kind;
    QString m_where;
    std::shared_ptr<Worker> m_worker;
    Outcome m_outcome;
    bool m_ended = false;
    bool m_toldWaiting = false;
    QTimer m_stepWatch; // how long the step under way has been in the kernel
    QTimer m_cancelWait;
};
