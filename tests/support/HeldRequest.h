#pragma once

#include "platform/CPlaceGates.h"
#include "RecordingFileSystem.h"

#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>

// Holds the requests about one path on a RecordingFileSystem, whichever
// thread asks, from the first until release() (or the end of the hold):
// the disk's answer to a look at the path waits for the test.
class HeldRequest
{
public:
    HeldRequest(RecordingFileSystem& disk, const QString& path)
        : m_disk(disk)
    {
        disk.holdWhere([path](const RecordingFileSystem::Request& request) { return request.path == path; },
                       [state = m_state](const RecordingFileSystem::Request&) {
                           std::unique_lock lock(state->mutex);
                           state->holding = true;
                           state->changed.wait(lock, [&] { return state->released; });
                           return QStringLiteral("held");
                       });
    }
    ~HeldRequest()
    {
        release();
        m_disk.holdWhere({}, {});
    }
    HeldRequest(const HeldRequest&) = delete;
    HeldRequest& operator=(const HeldRequest&) = delete;

    // A RecordingFileSystem mounted where the door's workers see it: those
    // started before the mount, in the old mount namespace, are let go.
    static std::unique_ptr<RecordingFileSystem> mount(const QString& mountPoint, const QString& backing)
    {
        auto disk = std::make_unique<RecordingFileSystem>(mountPoint, backing);
        if (disk->mounted())
            CPlaceGates::Instance().LetIdleWorkersGo();
        return disk;
    }

    // Whether a request about the path waits for release().
    bool holding() const
    {
        const std::lock_guard lock(m_state->mutex);
        return m_state->holding && !m_state->released;
    }
    void release()
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->released = true;
        m_state->changed.notify_all();
    }

private:
    // Shared with the file system's holder thread, which may still run
    // the hold's end when the test's object has gone.
    struct State {
        mutable std::mutex mutex;
        std::condition_variable changed;
        bool holding = false;
        bool released = false;
    };
    RecordingFileSystem& m_disk;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};
