#pragma once

#include "AppStartMode.h"

#include <QApplication>

#include <memory>

class CMainFrame;
class ISettingsSheetHost;

// The application object: reads the start mode, sets up the profile and
// creates the main window, then runs the start sequence of the mode.
class CVelmoraApp : public QApplication
{
    Q_OBJECT

public:
    CVelmoraApp(int& argc, char** argv);
    ~CVelmoraApp() override;

    // Returns false when the program cannot start.
    bool InitInstance();
    // Runs the event loop; the result is the process exit code.
    int Run();

    AppStartMode GetStartMode() const { return m_start.mode; }
    QString GetListFilePath() const { return m_start.listFilePath; }
    CMainFrame* MainFrame() const { return m_mainFrame.get(); }
    // The settings sheet the main window uses (not owned); set before
    // InitInstance. None: the pages' defaults.
    void SetSettingsSheet(ISettingsSheetHost* settings) { m_settings = settings; }

    bool IsFirstTreeShow() const { return !m_treeShown; }
    void SetTreeShown(bool shown) { m_treeShown = shown; }

    static CVelmoraApp* instance();

private:
    void StartByMode();
    void RestoreMainWindow();
    void RestoreHiddenMainWindow();
    void RestoreFileListViewMode();
    void ApplyStoredFolderToolBar();
    void StartShellListBuild();
    void CloseAndQuit();
    void InstallTerminationHandler();

    StartCommand m_start;
    bool m_treeShown = false;
    ISettingsSheetHost* m_settings = nullptr;
    std::unique_ptr<CMainFrame> m_mainFrame;
};
