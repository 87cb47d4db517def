#pragma once

#include <QDialog>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <functional>

// Serves the GUI thread's events while a job's worker runs, until the worker
// says it has finished: never until a dialog's exec() ends, since hiding the
// dialog (into the notification area) or a quit request ends that while the
// worker may still be waiting for an answer.
//
// While it runs, the job's window is the only one that takes the user's
// input (the loop keeps it from the others, as a modal dialog would, while
// they still hear the desktop's close requests). Closing the main window
// (its close box, Alt+F4, File > Exit, the SIGTERM handler's close) and a
// request to quit the application (QCoreApplication::quit()) are held back
// while the job runs: the job is cancelled instead, no message box is shown
// from then on (CMessageBox::SetQuitting) and open ones are closed as by
// Escape, the loop serves on until the worker has finished, and then the
// main window is closed and the quit made again, so that the program ends.
// A question of the job (a message box, the password prompt) runs inside
// the loop without Qt's modality (CPromptRunner), so the main window still
// hears the desktop's close requests; while it is open it and the job's
// window take the input. The main window's menu bar stays open to the mouse, so that
// File > Exit can be chosen (the window disables its other commands while
// a job runs: IsRunning()).
// The job window's Cancel and close box close the open questions too
// (CloseQuestions): the worker waits for their answer, and would otherwise
// go on to its next check only once the user has answered.
// The build dialog and the tools' progress dialogs use it alike. GUI thread.
class CJobEventLoop : public QObject
{
    Q_OBJECT

public:
    // `cancel` cancels the job; it is called on the GUI thread.
    explicit CJobEventLoop(std::function<void()> cancel, QObject* parent = nullptr);
    ~CJobEventLoop() override;

    // The job's window, the one that keeps the input (none: nothing is kept
    // from the other windows).
    void SetJobWindow(QWidget* window) { m_jobWindow = window; }

    // Returns once Finished() has been called (at once when it has been).
    void Run();
    // The worker's last word. Any thread.
    void Finished();

    bool IsFinished() const { return m_finished.load(); }
    // Whether a job's loop is running now.
    static bool IsRunning();
    // A quit was asked for while the job ran.
    bool QuitRequested() const { return m_quitRequested; }
    // Closes the job's open questions as their own Cancel (or close box)
    // would, so that a cancelled worker reaches its next check.
    void CloseQuestions();
    // Whether a question of the job waits for the user's answer.
    bool HasOpenQuestion() const { return !m_prompts.isEmpty(); }

signals:
    // A question of the job opened (true), or the last one closed (false).
    void questionOpenChanged(bool open);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Cancels once, silences the boxes and closes the open ones.
    void RequestQuit();
    bool KeepsInputFrom(QObject* watched, QEvent::Type type) const;
    // Runs a question of the job until it is answered (CPromptRunner).
    int ExecPrompt(QDialog& prompt);

    std::function<void()> m_cancel;
    std::atomic<bool> m_finished{false};
    bool m_quitRequested = false;
    QPointer<QWidget> m_jobWindow;
    QPointer<QWidget> m_closedMainWindow;
    QList<QPointer<QDialog>> m_prompts;
};
