#pragma once

#include <QObject>
#include <QStringList>

#include <atomic>
#include <memory>
#include <thread>

// Copies (or moves) files and folders into a folder on a worker thread.
// Nothing is ever replaced: a taken name gets a number ("name (2).ext"). A
// file appears under its name only when it is complete (it is written under
// a hidden temporary name in the same folder first); a cancelled or failed
// copy leaves no partial file. Moving tries a rename first and otherwise
// copies, removing the source only after its copy is complete. Links are
// copied as links, never followed.
class CPasteJob : public QObject
{
    Q_OBJECT
public:
    struct Result {
        QStringList Pasted; // names made in the folder
        QStringList Failures; // "path: reason" of every source that stayed out
        bool Cancelled = false;
    };

    CPasteJob(QStringList sources, QString folder, bool move, QObject* parent = nullptr);
    ~CPasteJob() override;

    void Start();
    void Cancel() { *m_cancel = true; }
    const Result& GetResult() const { return m_result; }

signals:
    void progress(qint64 doneBytes, qint64 totalBytes, const QString& current);
    void finished();

private:
    void run();

    QStringList m_sources;
    QString m_folder;
    bool m_move;
    std::shared_ptr<std::atomic<bool>> m_cancel = std::make_shared<std::atomic<bool>>(false);
    Result m_result;
    std::thread m_thread;
};
