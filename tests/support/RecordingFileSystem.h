#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A file system of the test's own (FUSE) that passes every request through
// to a real folder and records, for each, what was asked (the operation),
// about which path, and by which thread: the kernel names the thread that
// waits for the answer. Nothing is cached by the kernel (names, attributes
// and listings are asked again each time), so every look at a path under
// the mount reaches it and is seen.
//
// It is mounted in a mount namespace of the calling thread's own, so only
// what that thread starts from then on (the program under test) sees it,
// and a test that dies takes the mount with it. Mounting needs root and
// /dev/fuse; without them mounted() is false and skipReason() says why.
// Destroying the object unmounts it, answering whatever still waits with an
// error.
class RecordingFileSystem
{
public:
    struct Request {
        QString operation; // "LOOKUP", "GETATTR", "OPEN", ...
        QString path; // under the mount point, as the program names it
        qint64 thread = 0; // the requesting thread's id
        // Whether the caller waits for the answer: a forget, an interrupt
        // and the release after the last close are sent and left.
        bool waited = true;
        QString note; // what whileHeld() said, for a held request
    };

    // Mounts a passthrough of the existing folder `backing` on the empty
    // folder `mountPoint`, in a mount namespace of the calling thread's own.
    RecordingFileSystem(const QString& mountPoint, const QString& backing);
    ~RecordingFileSystem();
    RecordingFileSystem(const RecordingFileSystem&) = delete;
    RecordingFileSystem& operator=(const RecordingFileSystem&) = delete;

    bool mounted() const { return m_mounted; }
    QString skipReason() const { return m_skipReason; }
    QString path() const { return m_mountPoint; }

    // How many requests came so far: a mark for requestsSince().
    int count() const;
    std::vector<Request> requestsSince(int mark) const;
    // The requests since `mark` that thread `thread` waited for.
    std::vector<Request> waitedForBy(qint64 thread, int mark) const;

    // From now on a request that thread `thread` waits for is held while
    // `whileHeld` runs on a thread of its own (another request is answered
    // meanwhile), then answered; what it returns is kept as the request's
    // note. The kernel's interrupt of the waiting caller (a debugger
    // attaching to it) answers the request at once, so the caller goes on
    // to the debugger's stop. Thread 0 holds nothing.
    void holdFrom(qint64 thread, std::function<QString(const Request&)> whileHeld);
    // The same for the requests `which` picks, whichever thread waits for
    // them (the program's workers, whose ids the test does not know). It
    // runs on the file system's thread: it must be quick and wait for
    // nothing. None holds nothing.
    void holdWhere(std::function<bool(const Request&)> which, std::function<QString(const Request&)> whileHeld);
    // false: the file system stops answering, as a network mount whose
    // server went away; every request waits until it answers again. Only
    // a request the kernel interrupts (a signal to the waiting thread, a
    // debugger attaching) is answered, with EINTR, so its stack can be seen.
    void setAnswering(bool answering);
    // From now on each request the caller waits for is answered `ms` after
    // it came, one after another: a share at the end of a slow line. 0:
    // at once.
    void setSlow(int ms);
    // Whether a request its caller waits for is held now: unanswered while
    // the file system does not answer, held for whileHeld(), or slowed.
    bool holding() const;
    // true: a folder that is renamed arrives under its new name empty, as
    // on fusefat: what it held is gone.
    void setEmptiesRenamedFolders(bool empties);

    // The disk fills part-way: from now on writes are refused with `error`
    // (ENOSPC: the disk is full; EDQUOT, EIO, EFBIG, EROFS ...) once `bytes`
    // bytes in all have been written since this call, the last one cut
    // short where it crosses the mark, while statfs still shows the backing
    // disk's room, as when another program or a quota fills the disk. A
    // negative `bytes` writes everything again.
    void setFullAfter(qint64 bytes, int error = ENOSPC);

    // A request as one line: "LOOKUP /mnt/home/photos".
    static QString describe(const Request& request);

private:
    struct Pending {
        std::vector<char> bytes;
        size_t record = 0; // its index in m_requests
    };
    void serve();
    void hold();
    void dispatch(const char* request, size_t size);
    void answer(const char* request, size_t size);
    void slowDown(uint32_t opcode, bool waited);
    void reply(uint64_t unique, int error, const void* payload = nullptr, size_t size = 0) const;
    void replyEntry(uint64_t unique, const QByteArray& path);
    QByteArray nodePath(uint64_t node) const;
    uint64_t nodeFor(const QByteArray& path);
    void renamed(const QByteArray& from, const QByteArray& to);
    QByteArray backed(const QByteArray& path) const;
    QString shown(const QByteArray& path) const;

    QString m_mountPoint;
    QByteArray m_backing;
    bool m_mounted = false;
    QString m_skipReason;
    int m_device = -1;
    int m_stop = -1;
    std::thread m_server;

    mutable std::mutex m_mutex; // the records and the held requests
    std::condition_variable m_changed;
    std::vector<Request> m_requests;
    qint64 m_heldThread = 0;
    std::function<bool(const Request&)> m_heldWhich;
    std::function<QString(const Request&)> m_whileHeld;
    std::deque<Pending> m_held; // waiting for the holder thread
    std::vector<uint64_t> m_interrupted;
    std::vector<Pending> m_unanswered; // while not answering
    bool m_answering = true;
    int m_slowMs = 0;
    int m_slowed = 0; // requests being slowed down now
    std::atomic<bool> m_emptiesRenamedFolders{false};
    bool m_stopping = false;
    std::thread m_holder;

    std::mutex m_nodesMutex; // the nodes, the open folders and the full mode
    std::map<uint64_t, QByteArray> m_paths; // node -> path relative to the root ("" for it)
    std::map<QByteArray, uint64_t> m_nodes;
    uint64_t m_nextNode = 2;
    std::map<uint64_t, std::vector<std::pair<QByteArray, unsigned char>>> m_listings;
    uint64_t m_nextListing = 1;
    qint64 m_fullAfter = -1; // bytes the disk takes before it is full; -1: no end
    qint64 m_writtenSinceFull = 0;
    int m_fullError = ENOSPC;
};
