#pragma once

// Stands in for the system's volume size reader (CVolumeSizes) for its
// lifetime: every read waits, like a statfs on a dead network mount, until
// release(), and then answers with the given sizes. Released and put back
// in every outcome.

#include "platform/CVolumeSizes.h"

#include <condition_variable>
#include <memory>
#include <mutex>

class BlockingVolumeReader
{
public:
    explicit BlockingVolumeReader(CVolumeSizes::Sizes answer)
        : m_state(std::make_shared<State>())
    {
        m_state->answer = answer;
        CVolumeSizes::SetReaderForTesting([state = m_state](const QString&) {
            std::unique_lock lock(state->mutex);
            ++state->reads;
            state->changed.notify_all();
            state->changed.wait(lock, [&] { return state->released; });
            return std::optional<CVolumeSizes::Sizes>(state->answer);
        });
    }
    ~BlockingVolumeReader()
    {
        release();
        CVolumeSizes::SetReaderForTesting(nullptr);
    }
    BlockingVolumeReader(const BlockingVolumeReader&) = delete;
    BlockingVolumeReader& operator=(const BlockingVolumeReader&) = delete;

    void release()
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->released = true;
        m_state->changed.notify_all();
    }
    // The reads started so far.
    int reads() const
    {
        const std::lock_guard lock(m_state->mutex);
        return m_state->reads;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool released = false;
        int reads = 0;
        CVolumeSizes::Sizes answer;
    };
    std::shared_ptr<State> m_state;
};
