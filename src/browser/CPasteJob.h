#pragma once

#include <QObject>
#include <QStringList>
#include <QtGlobal>
#include <QTimer>

#include "platform/CBoundedCall.h"

#include <functional>
#include <memory>
#include <optional>

// Copies (or moves) files and folders into a folder on a worker thread.
// Nothing is ever replaced: a taken name gets a number ("name (2).ext"). A
// file appears under its name only when it is complete (it is written under
// a hidden temporary name in the same folder first); a cancelled or failed
// copy leaves no partial file. Moving tries a rename first and otherwise
// copies, removing the source only after its copy is seen in place under
// its final name with what was written, and then only what was copied and
// is still as it was copied: what was added or changed meanwhile, or cannot
// be removed, or whose copy is not seen, stays and is named in Kept. A disk
// that loses what a rename carried (some FUSE file systems empty a renamed
// folder) gets its copies straight under their final names, and a folder
// is moved there by copying, never by a rename. A cancelled move leaves
// every file whole in at least one place. Links are copied as links, never
// followed; a pipe, socket or device inside a folder stays where it is and
// is named, the rest of the folder is pasted.
//
// The worker runs on a thread of its own that the job does not join: one
// held by a disk that does not answer holds only itself. Its hidden names
// are noted in CUnfinishedWrites until they are gone.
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

    // How long a cancelled (or destroyed) job waits for its worker to stop
    // before it ends without it.
    static constexpr int kCancelAnswerMs = 800;

    CPasteJob(QStringList sources, QString folder, bool move, QObject* parent = nullptr);
    // Stops the worker and waits for it at most kCancelAnswerMs, unless
    // the job has ended (finished() came).
    ~CPasteJob() override;

    void Start();
    // Asks the worker to stop; any thread. finished() follows on the job's
    // thread within kCancelAnswerMs: a worker that has not stopped by then
    // waits on its disk and is left to itself. What it had finished is the
    // result and the source under way is named as not pasted (or, while its
    // moved source was being removed, as not all removed); when the disk
    // answers, the worker undoes what it did of that source since and
    // removes its hidden names.
    void Cancel();
    const Result& GetResult() const { return m_result; }

    // How many workers of pastes still run, those left to their disk too.
    static int RunningWorkers();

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
    std::optional<CBoundedCall::Running> m_running;
    Result m_result;
    bool m_ended = false;
    bool m_workerLeft = false; // left to its disk after Cancel
    QTimer m_cancelWait;
};
