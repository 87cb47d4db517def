#pragma once

#include <QObject>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class CMoveSourceRemover;

// Copies (or moves) files and folders into a folder on a worker thread.
// Nothing is ever replaced: a taken name gets a number ("name (2).ext"). A
// file appears under its name only when it is complete (it is written under
// a hidden temporary name in the same folder first); a cancelled or failed
// copy leaves no partial file. Moving tries a rename first and otherwise
// copies, removing the source only after its copy is complete, and then
// only what was copied and is still as it was copied: what was added or
// changed meanwhile, or cannot be removed, stays and is named in Kept. A
// cancelled move leaves every file whole in at least one place. Links are
// copied as links, never followed.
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

    CPasteJob(QStringList sources, QString folder, bool move, QObject* parent = nullptr);
    ~CPasteJob() override;

    void Start();
    void Cancel() { *m_cancel = true; }
    const Result& GetResult() const { return m_result; }

    // Called on the worker thread before each entry (file, link or folder)
    // is copied, with its path; set only while no paste runs.
    static void SetEntryHookForTesting(std::function<void(const QString& source)> hook);

signals:
    void progress(qint64 doneBytes, qint64 totalBytes, const QString& current);
    void finished();

private:
    void run();
    bool renamed(const QString& source, const QString& folder, Result& result) const;
    // Copies one source, and removes what was copied when moving; false when the job stops.
    bool pasteCopy(const QString& source, const QString& folder,
                   const std::function<void(qint64, const QString&)>& advance, Result& result);
    bool removeMoved(const QString& source, CMoveSourceRemover& moved, Result& result);

    QStringList m_sources;
    QString m_folder;
    bool m_move;
    std::shared_ptr<std::atomic<bool>> m_cancel = std::make_shared<std::atomic<bool>>(false);
    Result m_result;
    std::thread m_thread;
};
