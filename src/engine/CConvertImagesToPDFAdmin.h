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

    bool IsRunning() const { return m_running.load(); }
    bool IsPaused() const { return m_paused.load(); }
    void SetRunning(bool running) { m_running.store(running); }
    void SetPaused(bool paused) { m_paused.store(paused); }

    // Lowers the thread's priority for background mode.
    void LowerPriority();

private:
    void Run();

    CCreatingDestinationPDFFileDlg* m_owner = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_paused{false};
    std::atomic<int> m_threadId{0};
};
