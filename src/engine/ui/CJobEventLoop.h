#pragma once

#include <QObject>

#include <atomic>
#include <functional>

// Serves the GUI thread's events while a job's worker runs, until the worker
// says it has finished: never until a dialog's exec() ends, since hiding the
// dialog (into the notification area) or a quit request ends that while the
// worker may still be waiting for an answer.
//
// A request to quit the application (QCoreApplication::quit(), which the
// program's SIGTERM handler sends too) is held back while the job runs: the
// job is cancelled instead, the loop serves on until the worker has
// finished, and the request is then made again so that the program ends.
// The build dialog and the tools' progress dialogs use it alike. GUI thread.
class CJobEventLoop : public QObject
{
public:
    // `cancel` cancels the job; it is called on the GUI thread.
    explicit CJobEventLoop(std::function<void()> cancel, QObject* parent = nullptr);
    ~CJobEventLoop() override;

    // Returns once Finished() has been called (at once when it has been).
    void Run();
    // The worker's last word. Any thread.
    void Finished();

    bool IsFinished() const { return m_finished.load(); }
    // A quit was asked for while the job ran.
    bool QuitRequested() const { return m_quitRequested; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_cancel;
    std::atomic<bool> m_finished{false};
    bool m_quitRequested = false;
};
