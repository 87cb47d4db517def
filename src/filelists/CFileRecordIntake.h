#pragma once

#include "engine/sources/DragDropFileItem.h"
#include "platform/CDetachedWorkers.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// Makes the records of the paths a list is given (dropped, or chosen with
// Add files or Add folders) on a worker thread, so that the GUI thread
// reads no file however many there are; the worker looks at each path, and
// lists each folder, through the door (CBoundedPathQuery,
// ShellNamespace::ListFolderInBites). Records come back on the GUI
// thread in the order of the paths, a folder's files in its place, in
// batches: a small first one so that rows show at once, then larger ones.
// Requests run one after another in the order they were made.
//
// Only what can be a source becomes a record: a regular file, a folder, or
// a link to one. A FIFO, socket, device, broken link or a path that is gone
// by the time it is read adds nothing, and nothing is ever opened but a
// folder to list it. A path or folder whose disk does not answer adds
// nothing and is named in the request's refusals, and the rest comes.
//
// Its end waits for no worker: a request being read is left to end on its
// own (at its next look, or when its disk answers), holding only what it
// shares, and its records go with it.
class CFileRecordIntake : public QObject
{
    Q_OBJECT
public:
    enum class Request {
        Dropped, // a folder that can be listed adds its files, anything else itself
        Files, // each path itself, a folder as one record
        Folders, // the files directly in each folder
        FolderEntries // each folder that can be listed as one record; files are left out
    };
    struct Batch {
        quint64 Serial = 0; // of the request
        std::vector<std::unique_ptr<DragDropFileItem>> Records;
        QStringList FolderKeys; // FolderEntries: each record's canonical path
        // Why paths were not taken (their disk does not answer), each text
        // once; in the request's last batch.
        QStringList Refusals;
    };
    // Takes each batch on the GUI thread; the records are the sink's.
    using Sink = std::function<void(Batch& batch)>;

    explicit CFileRecordIntake(Sink sink, QObject* parent = nullptr);
    ~CFileRecordIntake() override;
    CFileRecordIntake(const CFileRecordIntake&) = delete;
    CFileRecordIntake& operator=(const CFileRecordIntake&) = delete;

    // Queues a request; returns its serial, 0 when there is nothing to read.
    quint64 Add(const QStringList& paths, Request request);
    // A drop's text/uri-list as it came: its file URLs are read on the worker too.
    quint64 AddUriList(const QByteArray& uriList, Request request);
    // Drops every request, running or queued: no batch of theirs arrives.
    void Cancel();
    bool IsBusy() const { return m_pending > 0; }

    // The canonical path a folder entry is compared by (as written when it
    // cannot be resolved). Reads the disk.
    static QString FolderKey(const QString& folder);

signals:
    // Every queued request has ended, or they were cancelled.
    void finished();

private:
    quint64 queue(const QStringList& paths, const QByteArray& uriList, Request request);
    void deliver(quint64 generation, Batch& batch, bool last);
    void drop();

    struct Queue;
    Sink m_sink;
    std::shared_ptr<Queue> m_queue; // one worker at a time: requests end in the order made
    std::shared_ptr<std::atomic<quint64>> m_generation = std::make_shared<std::atomic<quint64>>(0);
    quint64 m_serial = 0;
    int m_pending = 0;
    CDetachedWorkers m_workers{this, CDetachedWorkers::Ending::LeaveTasks}; // last: cut off first
};
