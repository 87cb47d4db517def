#pragma once

#include "app/startup/AppStartMode.h"
#include "engine/settings/PDFSettingsSnapshot.h"
#include "platform/CVolumeService.h"
#include "platform/MessageRequest.h"
#include "settings/IPDFSettingsMainFrame.h"

#include <QList>
#include <QMainWindow>

#include <memory>

class CAddressBarBand;
class CBuildHandOff;
class CCommandTable;
class CDefaultSettingsHost;
class CDragDropFileListView;
class CDragDropSplitterWnd;
class CFileBrowser;
class CFileCountStatusBar;
class CFolderToolBar;
class CGoToolBar;
class CHelpOpener;
class CLeftDirectoryTreeView;
class CMainSplitterWnd;
class CPDFBuildToolBar;
class CPDFToolsPropertySheet;
class CPaneLayout;
class CRightFileListView;
class CSizableReBar;
class CSystemTray;
class CToolBarEx;
class ISettingsSheetHost;
class QMenu;
class CFrameActions;

// The program's main window. It only puts the parts together: the menus
// and the notification-area menu, the three toolbars and the address bar
// in the rebar, the two splitters with their three panes, and the status
// bar. Its commands live in the command table, filled by the action
// classes (CFrameActions, CBuildHandOff).
class CMainFrame : public QMainWindow, public IPDFSettingsMainFrame
{
    Q_OBJECT

public:
    // `settings`: the settings sheet (not owned); null uses the defaults.
    explicit CMainFrame(AppStartMode startMode = AppStartMode::Normal, ISettingsSheetHost* settings = nullptr,
                        QWidget* parent = nullptr);
    ~CMainFrame() override;

    static QString Caption();
    static QString ListProgramPath();

    // Places the window in the middle of its screen at its default size.
    void CenterOnScreen();

    // Runs a command as a menu item would; it runs only while its
    // enabling rule holds. False when it did not run.
    bool RunCommand(int id);

    AppStartMode StartMode() const { return m_startMode; }
    CCommandTable& Commands() const { return *m_commands; }
    CPaneLayout& Layout() const { return *m_layout; }
    CBuildHandOff& HandOff() const { return *m_handOff; }
    ISettingsSheetHost& Settings() const { return *m_settings; }
    CHelpOpener& HelpOpener() const { return *m_help; }
    CSystemTray& Tray() const { return *m_tray; }
    QMenu* TrayMenu() const { return m_trayMenu; }

    CMainSplitterWnd* GetMainSplitter() const { return m_innerSplitter; }
    CDragDropSplitterWnd* GetDragDropSplitter() const { return m_outerSplitter; }
    QWidget* GetSplitterById(int id) const;
    CLeftDirectoryTreeView* GetFolderTreeView() const { return m_tree; }
    CRightFileListView* GetRightFileListView() const { return m_fileList; }
    CDragDropFileListView* GetDragDropFileListView() const { return m_dragDropList; }
    CFileCountStatusBar* GetStatusBar() const { return m_statusBar; }
    CPDFBuildToolBar* GetBuildToolBar() const { return m_buildToolBar; }
    CFolderToolBar* GetFolderToolBar() const { return m_folderToolBar; }
    CGoToolBar* GetGoToolBar() const { return m_goToolBar; }
    CSizableReBar* GetReBar() const { return m_reBar; }
    CAddressBarBand* GetAddressBar() const { return m_addressBar; }
    CFileBrowser* GetBrowser() const { return m_browser.get(); }
    // Loads the browser's state (address history, filter, view mode) and
    // opens the start folder: the address bar's last text when it is a
    // folder or Computer, else the desktop folder.
    void InitAddressBar();
    // The PDF tools window: made with the frame, its window shown by the
    // Tools commands; its "Always on top" is kept in "PDFTools\General".
    CPDFToolsPropertySheet* GetPDFToolsSheet() const { return m_toolsSheet.get(); }
    bool IsRecursiveBuildingOn() const;

    // Which list the user was working in (ActiveFileList) when the window
    // was last deactivated or the settings sheet last opened: the General
    // settings page shows that list's destination folder. A build never
    // reads it: it takes the destination of the list it builds from.
    int GetLastActiveFileList() const override { return m_lastActiveFileList; }
    // Records the list the user is working in now, as a build would pick it.
    void RecordActiveFileList();
    QString GetFileListFolder() const override;

    // The mounted volumes that stand for drives, read again by each call;
    // returns their number.
    int EnumerateDrives();
    int GetDriveCount() const { return int(m_drives.size()); }
    const VolumeInfo& GetDrive(int index) const { return m_drives.at(index); }

    // The window's state in the profile. The savers write nothing unless
    // their loader ran (only in the normal start mode).
    void LoadWindowPlacement(const QString& section, const QString& prefix);
    void SaveWindowPlacement(const QString& prefix);
    void LoadShellIntegrateFlags(const QString& section, const QString& prefix);
    void SaveShellIntegrateFlags(const QString& prefix);
    void LoadToolBarStates();
    void SaveToolBarStates();
    bool IsShellIntegrationEnabled() const { return m_shellIntegrateEnabled; }
    void SetShellIntegrationFlags(bool enabled) { m_shellIntegrateEnabled = enabled; }

    // Shows the window with the placement the loader read: maximised,
    // normal at the stored rectangle (pulled onto a screen), or at the
    // centred default size on a first run.
    void ShowWithPlacement();

    // Hides the tree at start-up when the user left it hidden, and checks
    // the two folder-toolbar buttons as stored.
    void ApplyShowFoldersTree(bool show);
    void ApplyShowPDFFiles(bool show);

    // A close that must not wait for the user (the session is ending): a
    // profile that cannot be written is then reported on the error output.
    void SetQuietClose(bool quiet) { m_quietClose = quiet; }
    // The warning that the profile could not be written at the end of a run.
    static MessageRequest ProfileNotWrittenRequest();
    // Shows that warning, once a run.
    void ReportProfileNotWritten();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void CreateBars();
    void CreateClient();
    void ConnectDragDropList();
    // Gives a list the focus from Tab and shows its current item.
    static void focusPane(QWidget* list);
    void CreateTray();
    void ConnectToolBar(CToolBarEx* bar);
    void FillGoDropDown(QMenu* menu);
    void OnClose();
    void OnListCommand(int id);

    const AppStartMode m_startMode;
    std::unique_ptr<CDefaultSettingsHost> m_defaultSettings;
    ISettingsSheetHost* m_settings;
    CCommandTable* m_commands;

    CFileCountStatusBar* m_statusBar = nullptr;
    CPDFBuildToolBar* m_buildToolBar = nullptr;
    CSizableReBar* m_reBar = nullptr;
    CAddressBarBand* m_addressBar = nullptr;
    CGoToolBar* m_goToolBar = nullptr;
    CFolderToolBar* m_folderToolBar = nullptr;
    CMainSplitterWnd* m_innerSplitter = nullptr;
    CDragDropSplitterWnd* m_outerSplitter = nullptr;
    CLeftDirectoryTreeView* m_tree = nullptr;
    CRightFileListView* m_fileList = nullptr;
    CDragDropFileListView* m_dragDropList = nullptr;
    CSystemTray* m_tray = nullptr;
    QMenu* m_trayMenu = nullptr;

    CPaneLayout* m_layout = nullptr;
    CBuildHandOff* m_handOff = nullptr;
    std::unique_ptr<CHelpOpener> m_help;
    // Its widgets live in the panes and the rebar; as a member it goes
    // before the window's children do.
    std::unique_ptr<CFileBrowser> m_browser;
    std::unique_ptr<CPDFToolsPropertySheet> m_toolsSheet;
    CFrameActions* m_actions = nullptr;

    int m_lastActiveFileList = ActiveFileListExplorer;
    QList<VolumeInfo> m_drives;
    QString m_placementSection;
    QString m_placementPrefix;
    QString m_shellIntegrateSection;
    bool m_shellIntegrateEnabled = true;
    bool m_quietClose = false;
    bool m_profileFailureShown = false;
    struct {
        int showCmd = 1;
        QRect rect;
    } m_loadedPlacement;
};
