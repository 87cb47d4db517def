#pragma once

#include "app/startup/AppStartMode.h"

#include <QApplication>

#include <memory>
#include <optional>

class CDefaultSettingsHost;
class CMainFrame;
class CShellListBuild;
class ISettingsSheetHost;

// The application object: reads the start mode, sets up the profile and
// creates the main window, then runs the start sequence of the mode. A
// build from a list file makes no main window: its dialog is the run's
// only window.
class CVelmoraApp : public QApplication
{
    Q_OBJECT

public:
    CVelmoraApp(int& argc, char** argv);
    ~CVelmoraApp() override;

    // Parses the command line, hears the termination signal from now on
    // and reads the profile, serving the event loop while its disk is
    // waited for. False when a signal asked the program to end meanwhile:
    // then it ends with SignalledEndCode(), before any window is made.
    bool ReadProfile();
    // What a run ended by a signal gives: the list modes tell a cancelled build.
    int SignalledEndCode() const;
    // After ReadProfile(). Returns false when the program cannot start.
    bool InitInstance();
    // Runs the event loop; the result is the process exit code. In the
    // list-file modes it is the build's (CListBuildExitStatus); a run that
    // ended before its build did counts as cancelled.
    int Run();

    AppStartMode GetStartMode() const { return m_start.mode; }
    QString GetListFilePath() const { return m_start.listFilePath; }
    // None in the list-file modes.
    CMainFrame* MainFrame() const { return m_mainFrame.get(); }
    // The settings sheet the main window uses (not owned); set before
    // InitInstance. None: the pages' defaults.
    void SetSettingsSheet(ISettingsSheetHost* settings) { m_settings = settings; }

    static CVelmoraApp* instance();

    // The start sequences' window state, read from the profile: the
    // normal mode places and shows the window; the other modes restore
    // the rest and leave it hidden.
    static void RestoreMainWindow(CMainFrame& frame);
    static void RestoreHiddenMainWindow(CMainFrame& frame);

private:
    static void RestoreFileListViewMode(CMainFrame& frame);
    static void ApplyStoredFolderToolBar(CMainFrame& frame);
    void StartByMode();
    void ReportProfileProblem();
    void SaveProfileAtEnd();
    void CreateListBuild();
    void EndListBuild(int exitCode);
    void CloseAndQuit();
    void InstallMessagesToStandardError();
    void InstallTerminationHandler();

    StartCommand m_start;
    ISettingsSheetHost* m_settings = nullptr;
    std::unique_ptr<CDefaultSettingsHost> m_defaultSettings;
    std::unique_ptr<CMainFrame> m_mainFrame;
    std::unique_ptr<CShellListBuild> m_listBuild;
    std::optional<int> m_listExitStatus;
    bool m_quitAsked = false; // by a termination signal
};
