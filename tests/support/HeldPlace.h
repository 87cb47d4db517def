#pragma once

#include "EventWait.h"
#include "platform/CBoundedPathQuery.h"
#include "platform/CPlaceGates.h"
#include "RecordingFileSystem.h"
#include "TempDir.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <unistd.h>

#include <atomic>
#include <memory>

// A disk of the test's own (RecordingFileSystem) whose looks through the
// door can be held: while Hold() lasts, each request of the thread that
// serves the looks at the disk's place (CPlaceGates) is answered only once
// the window's thread (the test's own) has run a call queued to it while
// the request waited. So a look at the disk ends while the window's thread
// serves its events; one the window's thread waits on itself is held until
// the door takes the disk for one that does not answer.
class HeldPlace
{
public:
    HeldPlace()
        : m_backingFolder(m_backing.makeDir(QStringLiteral("backing")))
        , m_disk(m_mounts.makeDir(QStringLiteral("disk")), m_backingFolder)
    {
        // The door's workers started before the mount see the namespace
        // without it.
        if (m_disk.mounted())
            CPlaceGates::Instance().LetIdleWorkersGo();
    }
    ~HeldPlace() { Release(); }
    HeldPlace(const HeldPlace&) = delete;
    HeldPlace& operator=(const HeldPlace&) = delete;

    bool mounted() const { return m_disk.mounted(); }
    QString skipReason() const { return m_disk.skipReason(); }
    RecordingFileSystem& disk() { return m_disk; }
    QString root() const { return m_disk.path(); }
    // A path on the disk as the program names it, and the same in the
    // backing folder, where the test makes and reads files.
    QString path(const QString& relative) const { return m_disk.path() + u'/' + relative; }
    QString backed(const QString& relative) const { return m_backingFolder + u'/' + relative; }

    // Holds from now on; false when the place's worker was not found.
    bool Hold()
    {
        // Its worker is the thread that runs a look at the place.
        const auto worker = std::make_shared<std::atomic<qint64>>(0);
        CBoundedPathQuery::Submit(
            m_disk.path(), [worker] { *worker = ::gettid(); }, [](bool) {});
        if (!pollUntil([&] { return worker->load() != 0; }))
            return false;
        m_disk.holdFrom(*worker, [answered = m_answered](const RecordingFileSystem::Request&) {
            const auto ran = std::make_shared<std::atomic<bool>>(false);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [ran] { *ran = true; }, Qt::QueuedConnection);
            if (pollUntil([&] { return ran->load(); }))
                ++*answered;
            return QString();
        });
        return true;
    }
    void Release() { m_disk.holdFrom(0, {}); }
    // How many held requests the window's thread answered for.
    int Answered() const { return *m_answered; }

private:
    TempDir m_mounts;
    TempDir m_backing;
    QString m_backingFolder;
    RecordingFileSystem m_disk;
    std::shared_ptr<std::atomic<int>> m_answered = std::make_shared<std::atomic<int>>(0);
};
