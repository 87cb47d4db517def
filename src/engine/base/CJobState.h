#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

// The state of a build in its job object.
enum BuildState : int {
    BuildRunning = 1234,
    BuildPaused = 1224,
    BuildCancelled = 1254,
};

// A job's state, shared by the GUI thread (Pause, Continue, Cancel) and the
// worker. The worker calls Check() before each source and each page: while
// the state is the paused code it waits there, holding no lock the GUI
// thread needs, until another state is set.
class CJobState
{
public:
    explicit CJobState(int initial = BuildRunning, int pausedCode = BuildPaused);

    CJobState(const CJobState&) = delete;
    CJobState& operator=(const CJobState&) = delete;

    int Get() const { return m_state.load(); }
    // Stores `state` and releases a held worker. Any thread.
    void Set(int state);
    // Waits while paused; returns the state that released the worker.
    int Check();
    // True while a worker waits in Check().
    bool IsHeld() const { return m_held.load(); }

private:
    std::atomic<int> m_state;
    std::atomic<bool> m_held{false};
    const int m_pausedCode;
    std::mutex m_mutex;
    std::condition_variable m_changed;
};
