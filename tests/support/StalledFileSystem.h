#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QProcess;

// A file system of the test's own (FUSE), mounted on an empty folder for the
// lifetime of the object, that lists regular files whose reads never answer:
// a network mount whose server stopped in the middle of a read. Listing the
// folder and asking about a file (stat) answer at once; a read waits until
// the object releases it, and a signal does not end the wait (as with a
// hard network mount). Mounting needs root and /dev/fuse; without them
// mounted() is false and skipReason() says why. A name ending in "/" is
// listed as a folder, which holds the same names.
//
// The dead mode (dead()) answers nothing at all, not even the kernel's first
// question after the mount: every lookup, stat, statfs and listing under it
// waits, as under a network mount whose server went away. Such a mount
// would hold every process on the machine that lists volumes, so it is
// never made in the test's own mount namespace: only in one of the program
// under test's own (runPrivately(), mountInto()), which ends with it, or in
// one the test's own thread moves into (mountInThisThread()).
// Destroying the object ends every wait with an error.
class StalledFileSystem
{
public:
    StalledFileSystem(const QString& mountPoint, const QStringList& fileNames);
    // Releases every held read with an input/output error and unmounts.
    ~StalledFileSystem();

    // A dead file system for `mountPoint` (an empty folder), not mounted yet;
    // mounted() says whether it can be (root and /dev/fuse are needed).
    static std::unique_ptr<StalledFileSystem> dead(const QString& mountPoint, const QStringList& fileNames = {});
    // Makes `process` start in a mount namespace of its own, with the dead
    // file system mounted there at once when `mountAtStart`.
    void runPrivately(QProcess& process, bool mountAtStart);
    // Mounts the dead file system into the mount namespace of the running
    // process `pid` (one started with runPrivately()). False when it failed.
    bool mountInto(qint64 pid);
    // Moves the calling thread, and the threads it starts from then on, into
    // a mount namespace of their own and mounts the dead file system there:
    // the test's own code meets the mount, no other process does. Call it
    // from the thread that destroys the object, which unmounts it. False
    // when it failed.
    bool mountInThisThread();
    // Whether a thread of process `pid` waits in the kernel on a FUSE file
    // system (the dead one, where the process meets no other).
    static bool waitsOnFuse(qint64 pid) { return threadsWaitingOnFuse(pid) > 0; }
    // How many threads of process `pid` wait so.
    static int threadsWaitingOnFuse(qint64 pid);
    // From now on everything is answered as the read-stalling file system
    // answers (its reads still wait), the questions held so far first.
    void answerFromNow();

    StalledFileSystem(const StalledFileSystem&) = delete;
    StalledFileSystem& operator=(const StalledFileSystem&) = delete;

    bool mounted() const { return m_mounted; }
    QString skipReason() const { return m_skipReason; }
    QString path() const { return m_mountPoint; }
    QString filePath(const QString& name) const { return m_mountPoint + QLatin1Char('/') + name; }

    // The files opened so far, a name for each open, in order.
    QStringList opened() const;
    // Waits up to `ms` for a read to be held; says whether one is.
    bool waitForHeldRead(int ms) const;
    // A read held longer than `ms` is answered with an input/output error,
    // and so is every read after it: a hang in a reader becomes a reader
    // that goes on, late, so a test can say what it did. 0: held for good.
    void setReleaseAfter(int ms);
    // Whether a read was held past that bound and let go.
    bool released() const;
    // From now on a listing of the folder waits until answerListings(),
    // while lookups, stat and statfs go on answering: a folder whose
    // entries never come though its volume answers. Its destruction ends
    // the wait with an error.
    void holdListings();
    void answerListings();
    // From now on a question about the volume (statfs) is never answered,
    // while everything else goes on answering: a volume whose server
    // answers lookups but not how much room it has. Its destruction ends
    // the wait with an error.
    void holdVolumeQuestions();
    // Waits up to `ms` for such a question to be held; says whether one is.
    bool waitForHeldVolumeQuestion(int ms) const;

private:
    struct DeadTag {
    };
    StalledFileSystem(const QString& mountPoint, const QStringList& fileNames, DeadTag);
    void serve();
    void handle(const char* request, size_t size);
    void reply(uint64_t unique, int error, const void* payload = nullptr, size_t size = 0) const;
    void releaseHeld();
    int heldWaitMs() const;
    bool heldTooLong() const;

    QString m_mountPoint;
    QStringList m_names;
    bool m_mounted = false;
    bool m_dead = false; // mounted only in other namespaces
    bool m_mountedInThisThread = false;
    QString m_skipReason;
    int m_device = -1;
    int m_stop = -1;
    std::thread m_server;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    QStringList m_opened;
    std::vector<uint64_t> m_held;
    std::chrono::steady_clock::time_point m_heldSince;
    int m_releaseAfterMs = 0;
    bool m_released = false;
    struct HeldListing {
        uint64_t unique;
        uint64_t offset;
        uint32_t size;
    };
    bool m_holdListings = false;
    bool m_holdVolumeQuestions = false;
    int m_heldVolumeQuestions = 0;
    std::vector<HeldListing> m_heldListings;
};
