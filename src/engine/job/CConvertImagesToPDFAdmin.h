#pragma once

#include <atomic>
#include <thread>

class CCreatingDestinationPDFFileDlg;

// The build's worker thread: runs the owner's BuildToPdf once and ends.
// The owner must outlive the thread; Join() (also done by the destructor)
// waits for it.
class CConvertImagesToPDFAdmin
{
public:
    CConvertImagesToPDFAdmin() = default;
    ~CConvertImagesToPDFAdmin();

    CConvertImagesToPDFAdmin(const CConvertImagesToPDFAdmin&) = delete;
    CConvertImagesToPDFAdmin& operator=(const CConvertImagesToPDFAdmin&) = delete;

    void SetOwner(CCreatingDestinationPDFFileDlg* owner) { m_owner = owner; }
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

    CCreatingDestinationPDFFileDlg* m_owner = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<int> m_threadId{0};
    std::atomic<bool> m_lowPriority{false};
};
