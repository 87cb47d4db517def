#pragma once

#include "platform/CPathLookReplies.h"

#include <QObject>
#include <QString>

#include <optional>

class CCommandTable;
class CMainFrame;

// The main window's own commands: layout and view, the notification-area
// menu and exit, help and about, the settings sheet and project files,
// the file-manager menus, and the commands it passes on to the panes.
class CFrameActions : public QObject
{
    Q_OBJECT

public:
    explicit CFrameActions(CMainFrame& frame);

    void AddCommands(CCommandTable& table);

    // The four messages of the file-manager menus.
    static QString IntegrationMessage(bool enable, bool ok);

    // Loads or saves the settings as a project file chosen by the user.
    void OnLoadSettings();
    void OnSaveSettings();
    void OnSettings();
    // Installs or removes the file-manager menus through the door and says
    // how it went once it is done; returns at once.
    void OnShellIntegration(bool enable);

private:
    void AddViewCommands(CCommandTable& table);
    void AddWindowCommands(CCommandTable& table);
    void AddOptionsCommands(CCommandTable& table);
    void AddPaneCommands(CCommandTable& table);
    void ForwardToList(CCommandTable& table, std::initializer_list<int> ids);
    void OnShowFolders();
    void BrowseDrive(int id);
    // Whether the file-manager menus are installed, as their folder told
    // through the door; none until it has (asked at a refresh of the
    // commands' states, which are refreshed again once it answers).
    std::optional<bool> ShellIntegrationInstalled();

    CMainFrame& m_frame;
    bool m_treeShown = false;
    std::optional<bool> m_integrationInstalled;
    quint64 m_integrationLooks = 0;
    quint64 m_integrationLook = 0; // the look under way, 0: none
    CPathLookReplies m_looks{this}; // last: cut off before the rest goes
};
