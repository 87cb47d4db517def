#pragma once

#include "controls/tray/CSystemTray.h"
#include "engine/base/IBuildProgress.h"
#include "engine/base/IJobPrompts.h"
#include "engine/job/IBuildView.h"

#include <QDialog>
#include <QPointer>

class CCreatingDestinationPDFFileDlg;
class CProgressCoalescer;
class CProgressGroup;
class CJobEventLoop;
class IBuildFileList;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;

// "Creating Destination PDF File": the modal dialog of a build, a thin view
// over its job. It serves the job's worker: progress arrives as queued
// calls, coalesced to a calm pace, questions wait (blocking) for the user's answer on the GUI thread.
// The dialog ends only by Finish(); closing it, Escape and the session's end
// act as Cancel, so the job outlives its worker's last call. Cancel also
// closes the job's open question as the question's own Cancel would.
class CCreatingDestinationPDFFileView : public QDialog, public IBuildProgress, public IJobPrompts, public IBuildView
{
    Q_OBJECT

public:
    // `fileList` (may be null) is refreshed at the end of the job.
    CCreatingDestinationPDFFileView(CCreatingDestinationPDFFileDlg* job, IBuildFileList* fileList, QWidget* mainWindow);
    ~CCreatingDestinationPDFFileView() override;

    // IBuildProgress
    void SetFileRange(int maximum) override;
    void ShowFiles(const ProgressLine& line) override;
    void SetPageRange(int maximum) override;
    void ShowPages(const ProgressLine& line) override;
    void SetTrayTip(const QString& tip) override;
    // IJobPrompts
    MessageReply Ask(const MessageRequest& request) override;
    // IBuildView
    void RefreshFileList() override;
    bool OpenFile(const QString& path) override;
    void RestoreWindows(bool listMode) override;
    void ShowMainWindowIfHidden() override;
    void Finish() override;

    // The tray icon's commands, by their identifiers.
    enum TrayCommand : unsigned {
        TrayRestore = 22877,
        TrayMinimise = 22878,
        TrayPause = 22879,
        TrayContinue = 22880,
        TrayCancel = 22881,
    };
    CSystemTray& Tray() { return m_tray; }
    QMenu* TrayMenu() const { return m_trayMenu; }
    // Sets the tray menu's items as the job's state and the dialog stand.
    void UpdateTrayMenu();

    void OnPause();
    void OnContinue();
    void OnCancel();
    void OnBackground();

    // The loop that serves the job; Finish() ends it. Not owned. Background
    // is unavailable while one of the job's questions is open.
    void SetEventLoop(CJobEventLoop* loop);
    // While the checks before the build wait for the disks: the window
    // says "Checking..." and only Cancel (Escape, the close box) acts; it
    // ends the loop set with SetEventLoop. False: the build's own buttons.
    void SetChecking(bool checking);
    bool IsChecking() const { return m_checking; }

public slots:
    // Escape: Cancel, never the end of the dialog while the job runs.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildLayout();
    void CreateTrayIcon();
    void HideToTray();
    void StartTrayAnimation();
    void OnTrayRestore();
    void OnTrayMinimise();
    void OnQuestionOpen(bool open);
    void WatchSessionAndSleep();
    void RunOnGui(std::function<void()> call);

    CCreatingDestinationPDFFileDlg* m_job;
    IBuildFileList* m_fileList;
    QPointer<QWidget> m_mainWindow;
    bool m_finishing = false;
    bool m_checking = false;
    CJobEventLoop* m_loop = nullptr;

    // The worker's progress, shown at a calm pace; the latest state at the end.
    enum ProgressKey { FileRangeKey, FilesKey, PageRangeKey, PagesKey, TrayTipKey };
    CProgressCoalescer* m_progress;
    CProgressGroup* m_files = nullptr;
    CProgressGroup* m_pages = nullptr;
    QPushButton* m_background = nullptr;
    QPushButton* m_pause = nullptr;
    QPushButton* m_continue = nullptr;

    CSystemTray m_tray;
    QMenu* m_trayMenu = nullptr;
};
