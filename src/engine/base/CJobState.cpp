/*
 * Holds a worker while its job is paused. Set stores under the mutex before it notifies, so no
 * change can slip between the test and the wait in Check.
 */
#include "engine/base/CJobState.h"

CJobState::CJobState(int initial, int pausedCode)
    : m_state(initial)
    , m_pausedCode(pausedCode)
{
}

void CJobState::Set(int state)
{
    {
        std::lock_guard lock(m_mutex);
        m_state.store(state);
    }
    m_changed.notify_all();
}

int CJobState::Check()
{
    if (m_state.load() != m_pausedCode)
        return m_state.load();
    std::unique_lock lock(m_mutex);
    m_held.store(true);
    m_changed.wait(lock, [this] { return m_state.load() != m_pausedCode; });
    m_held.store(false);
    return m_state.load();
}
