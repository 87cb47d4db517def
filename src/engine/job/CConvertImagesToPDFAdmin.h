#pragma once

#include <atomic>
#include <functional>
#include <thread>

// The build's worker thread: runs its task (the job's build) once and ends.
// What the task uses must outlive the thread; Join() (also done by the
// destructor) waits for it.
class CConvertImagesToPDFAdmin
{
public:
    CConvertImagesToPDFAdmin() = default;
    ~CConvertImagesToPDFAdmin();

    CConvertImagesToPDFAdmin(const CConvertImagesToPDFAdmin&) = delete;
    CConvertImagesToPDFAdmin& operator=(const CConvertImagesToPDFAdmin&) = delete;

    void SetTask(std::function<void()> task) { m_task = std::move(task); }
    void Start();
    void Join();

    // The thread was started and has not ended yet. Whether it is paused is
    // the job state's to say.
    bool IsRunning() const { return m_running.load(); }

    // Lowers the thread's priority for background mode; asked before the
    // thread is under way, it takes effect when the thread starts.
    void LowerPriority();

private:
    void Run();

    std::function<void()> m_task;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<int> m_threadId{0};
    std::atomic<bool> m_lowPriority{false};
};
