#pragma once

#include "engine/sources/DragDropFileItem.h"
#include "engine/sources/PdfFileInfo.h"
#include "platform/CDetachedWorkers.h"
#include "platform/CRunningTasks.h"

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <memory>

// Reads PDF information on worker threads, never on the GUI thread, and
// reports each file as its read ends. A new batch replaces the old one:
// reads not yet started for a folder that was left are dropped. A read that
// is stuck (CRunningTasks: a stalled network mount) is left to itself when
// the pool goes; any other read is waited for, so that none outlives the
// program's end.
class CPdfInfoPool : public QObject
{
    Q_OBJECT
public:
    explicit CPdfInfoPool(QObject* parent = nullptr);
    ~CPdfInfoPool() override;

    // Starts a new batch, dropping the reads of the one before.
    void Start(quint64 batch);
    // Reads `paths` as part of the current batch; the batch comes back with each result.
    void Add(const QStringList& paths);
    // Drops every read not yet started.
    void Cancel();
    // Reads of the current batch still to report.
    int Pending() const { return m_pending; }

signals:
    void infoRead(quint64 batch, const QString& path, const PdfFileInfo& info);
    // The current batch has reported every file.
    void finished(quint64 batch);

private:
    void report(quint64 generation, quint64 batch, const QString& path, const PdfFileInfo& info);

    QThreadPool* m_pool = new QThreadPool; // deleted unless a read is stuck in it
    CDetachedWorkers m_posts{this}; // only its poster: results never reach a pool gone
    std::shared_ptr<CRunningTasks> m_running = CRunningTasks::Make(); // the reads under way
    std::shared_ptr<std::atomic<quint64>> m_generation = std::make_shared<std::atomic<quint64>>(0);
    quint64 m_batch = 0;
    int m_pending = 0;
};
