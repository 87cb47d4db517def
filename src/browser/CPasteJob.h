#pragma once

#include <QObject>
#include <QStringList>
#include <QtGlobal>
#include <QTimer>

#include <functional>
#include <memory>

class CRunningTasks;

// Copies (or moves) files and folders into a folder on a worker thread.
// Nothing is ever replaced: a taken name gets a number ("name (2).ext"). A
// file appears under its name only when it is complete (it is written under
// a hidden temporary name in the same folder first); a cancelled or failed
// copy leaves no partial file. Moving tries a rename first and otherwise
// copies, removing the source only after its copy is complete, and then
// only what was copied and is still as it was copied: what was added or
// changed meanwhile, or cannot be removed, stays and is named in Kept. A
// cancelled move leaves every file whole in at least one place. Links are
// copied as links, never followed; a pipe, socket or device inside a folder
// stays where it is and is named, the rest of the folder is pasted.
//
// The worker runs on a thread of its own that the job does not join: one
// held by a disk that does not answer holds only itself.
class CPasteJob : public QObject
{
    Q_OBJECT
public:
    struct Result {
        QStringList Pasted; // names made in the folder
        QStringList Failures; // "path: reason" of every source that stayed out
        QStringList Kept; // "path: reason" of what a move copied or met but left where it was
        bool Cancelled = false;
    };

    // How long a cancelled job waits for its worker to stop, or to copy
    // anything more, before it ends without it.
    static constexpr int kCancelAnswerMs = 800;

    CPasteJob(QStringList sources, QString folder, bool move, QObject* parent = nullptr);
    // Stops the worker and waits for it unless it is stuck (CRunningTasks),
    // or was left to itself after Cancel.
    ~CPasteJob() override;

    void Start();
    // Asks the worker to stop; any thread. finished() follows on the job's
    // thread: a worker that copies nothing more for kCancelAnswerMs waits
    // on a disk that does not answer, and is left to itself; what it had
    // finished is the result, and the source under way is named.
    void Cancel();
    const Result& GetResult() const { return m_result; }

    // Called on the worker thread before each entry (file, link or folder)
    // is copied, with its path; set only while no paste runs.
    static void SetEntryHookForTesting(std::function<void(const QString& source)> hook);

signals:
    void progress(qint64 doneBytes, qint64 totalBytes, const QString& current);
    void finished();

private:
    // The worker's side, shared with it: it may outlive the job.
    struct Worker;
    void end(const Result& result);
    void leaveWorker();

    std::shared_ptr<Worker> m_worker;
    std::shared_ptr<CRunningTasks> m_running;
    Result m_result;
    bool m_ended = false;
    bool m_workerLeft = false; // left to itself after Cancel
    quint64 m_beatsSeen = 0;
    QTimer m_cancelWait;
};
