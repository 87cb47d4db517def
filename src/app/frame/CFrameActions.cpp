/*
 * Fills the command table with the main window's commands, each a lambda that hands the work to
 * the pane layout, the file list, the tray, the settings host or a dialog. Many ids are aliases
 * that pass through RunCommand() to the id that does the work. Registration fetches the layout,
 * toolbar, status bar and list and captures them, so these must exist before AddCommands() and
 * outlive the table. The file manager menu is examined and changed through queries whose answers
 * arrive in callbacks, and a number on each look lets an outdated answer be dropped.
 */
#include "app/frame/CFrameActions.h"

#include "app/frame/CAboutDlg.h"
#include "app/frame/CCommandTable.h"
#include "app/frame/CFileCountStatusBar.h"
#include "app/frame/CFolderToolBar.h"
#include "app/frame/CHelpOpener.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/CommandIds.h"
#include "app/frame/CPaneLayout.h"
#include "app/frame/ISettingsSheetHost.h"
#include "app/listmode/CShellIntegration.h"
#include "app/lists/CBuildHandOff.h"
#include "app/lists/CLeftDirectoryTreeView.h"
#include "app/lists/CRightFileListView.h"
#include "controls/dialogs/CMessageBox.h"
#include "controls/toolbars/CSizableReBar.h"
#include "controls/tray/CSystemTray.h"
#include "platform/CBoundedPathQuery.h"
#include "settings/CPDFSettingsFileCommands.h"
#include "tools/CPDFToolsPropertySheet.h"

CFrameActions::CFrameActions(CMainFrame& frame)
    : QObject(&frame)
    , m_frame(frame)
{
}

void CFrameActions::AddCommands(CCommandTable& table)
{
    AddViewCommands(table);
    AddWindowCommands(table);
    AddOptionsCommands(table);
    AddPaneCommands(table);
}

void CFrameActions::AddViewCommands(CCommandTable& table)
{
    CPaneLayout& layout = m_frame.Layout();
    table.Add(
        Cmd::FullMode, [&layout] { layout.FullMode(); }, {}, [&layout] { return layout.IsFullMode(); });
    table.Add(
        Cmd::BrowserOnly, [&layout] { layout.BrowserOnly(); }, {}, [&layout] { return layout.IsBrowserOnly(); });
    table.Add(
        Cmd::ListOnly, [&layout] { layout.ListOnly(); }, {}, [&layout] { return layout.IsListOnly(); });
    table.Add(Cmd::ToggleBottomRow, [&layout] { layout.OnToggleBottomRow(); });
    table.Add(Cmd::ToggleTopRow, [&layout] { layout.OnToggleTopRow(); });
    table.Add(Cmd::ApplyRowLayout, [&layout] { layout.OnApplyRowLayout(); });
    table.Add(Cmd::ShowAllPanes, [&layout] { layout.OnShowAllPanes(); });
    // Only bands 1, 2 and 3 follow the browser; other bands are left as they are.
    connect(&layout, &CPaneLayout::BrowserBandsVisible, this, [this](bool visible) {
        for (int band = 1; band <= 3; ++band)
            m_frame.GetReBar()->ShowBand(band, visible);
    });

    CFolderToolBar* folders = m_frame.GetFolderToolBar();
    // No tick rule here: the button's own check mark is the state, and the menu command below
    // reads its tick from it.
    table.Add(Cmd::ShowFolders, [this] { OnShowFolders(); });
    table.Add(
        Cmd::ShowFoldersTree,
        [this, folders] {
            // The menu item has no state of its own. It flips the button's mark and then runs the
            // button's command, since setting the mark alone does not run it.
            folders->SetChecked(Cmd::ShowFolders, !folders->IsChecked(Cmd::ShowFolders));
            m_frame.RunCommand(Cmd::ShowFolders);
        },
        {}, [folders] { return folders->IsChecked(Cmd::ShowFolders); });
    CFileCountStatusBar* bar = m_frame.GetStatusBar();
    // isHidden() tells whether the bar itself was hidden. isVisible() would also be false while
    // the whole window is hidden, and the tick would then be wrong.
    table.Add(
        Cmd::StatusBar, [bar] { bar->setVisible(bar->isHidden()); }, {}, [bar] { return !bar->isHidden(); });
}

void CFrameActions::OnShowFolders()
{
    // True just for the first time this command brings the tree up. If the tree starts hidden,
    // that is the first call; if it starts visible, the first call hides it and the second one
    // passes true.
    const bool firstShow = !m_treeShown && !m_frame.Layout().IsTreeVisible();
    m_frame.Layout().ToggleFoldersTree(firstShow);
    if (firstShow)
        m_treeShown = true;
}

void CFrameActions::AddWindowCommands(CCommandTable& table)
{
    // Read anew at each check, so a changed setting counts from the next refresh on.
    auto hideSetting = [this] { return m_frame.Settings().CommittedGeneral().HideMainWindowWhenMinimized != 0; };
    // This command and TrayRestore exclude each other: one needs the window visible, the other
    // needs it not visible. Each also makes its counterpart the tray menu's default item.
    table.Add(
        Cmd::TrayMinimise,
        [this] {
            CSystemTray::MinimiseToTray(&m_frame);
            m_frame.Tray().SetMenuDefaultItem(Cmd::TrayRestore, false);
        },
        [this, hideSetting] { return hideSetting() && m_frame.isVisible(); });
    table.Add(
        Cmd::TrayRestore,
        [this] {
            CSystemTray::MaximiseFromTray(&m_frame);
            m_frame.Tray().SetMenuDefaultItem(Cmd::TrayMinimise, false);
        },
        [this, hideSetting] { return hideSetting() && !m_frame.isVisible(); });
    table.Add(Cmd::TrayAbout, [this] { m_frame.RunCommand(Cmd::About); });
    // The building check guards the tray's item. Cmd::Exit itself only calls close(), which leaves
    // the decision to the window's close handling.
    table.Add(
        Cmd::TrayExit, [this] { m_frame.RunCommand(Cmd::Exit); }, [this] { return !m_frame.HandOff().IsBuilding(); });
    table.Add(Cmd::Exit, [this] { m_frame.close(); });
    // exec() returns once the dialog is closed, and the temporary is destroyed right after.
    table.Add(Cmd::About, [this] { CAboutDlg(&m_frame).exec(); });

    auto openManual = [this] { m_frame.HelpOpener().OpenHelpFile(&m_frame); };
    table.Add(Cmd::HelpButton, [this] { m_frame.RunCommand(Cmd::HelpContents); });
    table.Add(Cmd::HelpContents, openManual);
    table.Add(Cmd::OnlineHelp, openManual);
    table.Add(Cmd::HomePage, openManual);
    table.Add(Cmd::SearchPdf, [] {});
}

void CFrameActions::AddOptionsCommands(CCommandTable& table)
{
    // The aliases run in different directions: SettingsMenu leads to Settings, but LoadSettings
    // and SaveSettings lead to their Menu ids. One id of each pair must do the work itself, or the
    // two would call each other without end.
    table.Add(Cmd::SettingsMenu, [this] { m_frame.RunCommand(Cmd::Settings); });
    table.Add(Cmd::Settings, [this] { OnSettings(); });
    table.Add(Cmd::LoadSettingsMenu, [this] { OnLoadSettings(); });
    table.Add(Cmd::LoadSettings, [this] { m_frame.RunCommand(Cmd::LoadSettingsMenu); });
    table.Add(Cmd::SaveSettingsMenu, [this] { OnSaveSettings(); });
    table.Add(Cmd::SaveSettings, [this] { m_frame.RunCommand(Cmd::SaveSettingsMenu); });
    // The tick rules compare an optional with true and with false. While the answer is unknown
    // both comparisons fail, so neither of the two items is ticked.
    table.Add(
        Cmd::EnableFileManagerMenu, [this] { OnShellIntegration(true); }, {},
        [this] { return ShellIntegrationInstalled() == true; });
    table.Add(
        Cmd::DisableFileManagerMenu, [this] { OnShellIntegration(false); }, {},
        [this] { return ShellIntegrationInstalled() == false; });
}

void CFrameActions::OnSettings()
{
    // The General page shows the destination of the list the user is in
    // now, the one the next build from there takes. In the settings-only
    // start mode the application ends the program when this returns.
    m_frame.RecordActiveFileList();
    m_frame.Settings().RunSheet(&m_frame);
}

void CFrameActions::OnLoadSettings()
{
    CPDFSettingsFileCommands(m_frame.Settings(), &m_frame).OnLoadSettings();
}

void CFrameActions::OnSaveSettings()
{
    CPDFSettingsFileCommands(m_frame.Settings(), &m_frame).OnSaveSettings();
}

QString CFrameActions::IntegrationMessage(bool enable, bool ok)
{
    // With enable true and ok false this reads "Enable creating PDF from the file manager (Context
    // Menu) failed."
    return QStringLiteral("%1 creating PDF from the file manager (Context Menu) %2.")
        .arg(enable ? QStringLiteral("Enable") : QStringLiteral("Disable"),
             ok ? QStringLiteral("successful") : QStringLiteral("failed"));
}

// Called by tick rules during a refresh, so it returns what is known now, possibly nothing, and
// starts a look if none is under way. When the answer comes, the callback stores it and refreshes
// the commands, and the tick rules then find it here.
std::optional<bool> CFrameActions::ShellIntegrationInstalled()
{
    // The menus' folder is the user's, and may lie on a disk that does not
    // answer: asked at a refresh until it has answered.
    if (!m_integrationInstalled && m_integrationLook == 0) {
        // m_integrationLook holds the number of the look under way, 0 for none. Say look 1 is
        // running when an install sets this to 0, and the next refresh starts look 2: the late
        // answer of look 1 no longer matches and is dropped.
        const quint64 look = m_integrationLook = ++m_integrationLooks;
        m_looks.Ask<bool>(
            CShellIntegration::ServiceMenuPath(), [] { return CShellIntegration::IsInstalled(); },
            [this, look](std::optional<bool> installed) {
                if (look != m_integrationLook)
                    return; // installed or removed since
                // Cleared even when no answer came, so that a later refresh can ask again.
                m_integrationLook = 0;
                // No refresh in this case: it would ask the tick rules, which would start the next
                // look straight away, over and over while the disk stays silent.
                if (!installed)
                    return;
                m_integrationInstalled = installed;
                m_frame.Commands().RefreshAll();
            });
    }
    return m_integrationInstalled;
}

void CFrameActions::OnShellIntegration(bool enable)
{
    m_frame.SetShellIntegrationFlags(enable);
    const CShellIntegration integration(CMainFrame::ListProgramPath());
    const QString menu = CShellIntegration::ServiceMenuPath();
    // The work captures its values by copy, because it may run after this method has returned.
    m_looks.Ask<CShellIntegration::Outcome>(
        menu, [integration, enable] { return enable ? integration.Install() : integration.Uninstall(); },
        [this, enable, menu](const std::optional<CShellIntegration::Outcome>& done) {
            // A missing answer is turned into a failed outcome with the menu's path and a text, so
            // the code below has a single failure case to report.
            const CShellIntegration::Outcome outcome =
                done.value_or(CShellIntegration::Outcome{false, menu, CBoundedPathQuery::NoAnswerText(menu)});
            // Looked at again, after this: what was known, or on its way, is of before.
            m_integrationInstalled.reset();
            // Makes a look still under way drop its answer, and lets the next refresh start a new
            // one.
            m_integrationLook = 0;
            QString text = IntegrationMessage(enable, outcome.ok);
            if (!outcome.ok)
                text += QStringLiteral("\n\n%1: %2").arg(outcome.failedPath, outcome.error);
            CMessageBox::Show(&m_frame, text, QStringLiteral("Build Settings"),
                              outcome.ok ? MessageIcon::Information : MessageIcon::Error);
            m_frame.Commands().RefreshAll();
        });
}

void CFrameActions::ForwardToList(CCommandTable& table, std::initializer_list<int> ids)
{
    // The id is passed on unchanged, and the list is fetched from the frame at each call, not
    // captured.
    for (int id : ids)
        table.Add(id, [this, id] { m_frame.GetRightFileListView()->OnCommand(id); });
}

void CFrameActions::AddPaneCommands(CCommandTable& table)
{
    CRightFileListView* list = m_frame.GetRightFileListView();
    ForwardToList(table, {Cmd::UpOneLevel, Cmd::Open, Cmd::SelectAll, Cmd::Refresh, Cmd::DeleteFiles, Cmd::RenameFile,
                          Cmd::Sort, Cmd::FilterOptions, Cmd::Go, Cmd::ShellProperties, Cmd::ShellCopy});
    table.Add(Cmd::UpOneFolder, [this] { m_frame.RunCommand(Cmd::UpOneLevel); });
    // Two steps lead to the list: MenuMoveUp runs MoveUp, the button's command, and the second
    // table below turns that into ListMoveUp for the list.
    const std::pair<int, int> moves[] = {
        {Cmd::MenuMoveUp, Cmd::MoveUp}, {Cmd::MenuMoveDown, Cmd::MoveDown}, {Cmd::MenuRemove, Cmd::Remove}};
    for (const auto& move : moves)
        table.Add(move.first, [this, button = move.second] { m_frame.RunCommand(button); });
    const std::pair<int, int> listMoves[] = {
        {Cmd::MoveUp, Cmd::ListMoveUp}, {Cmd::MoveDown, Cmd::ListMoveDown}, {Cmd::Remove, Cmd::ListRemove}};
    for (const auto& move : listMoves)
        table.Add(move.first, [list, listId = move.second] { list->OnCommand(listId); });
    table.Add(Cmd::Filter, [list] {
        // Refresh goes first, so the filter command acts on a list that has just been refreshed.
        list->OnCommand(Cmd::Refresh);
        list->OnCommand(Cmd::ListApplyFilter);
    });
    table.Add(Cmd::RefreshButton, [list] { list->OnCommand(Cmd::Refresh); });
    CFolderToolBar* folders = m_frame.GetFolderToolBar();
    // Copies the button's state instead of toggling, so the button must already carry its new mark
    // when the command runs.
    table.Add(Cmd::ShowPDFOnly, [list, folders] { list->SetShowPDFOnly(folders->IsChecked(Cmd::ShowPDFOnly)); });
    table.Add(Cmd::Views, [] {});
    const std::vector<ListCmd::SortCommandName> sorts = ListCmd::FolderSortCommands();
    for (int column = 0; column < int(sorts.size()); ++column) {
        // An entry's position is also the column number its tick rule compares with
        // GetSortColumn(). Reordering the sort commands therefore moves the ticks.
        const int id = sorts[size_t(column)].Command;
        table.Add(
            id, [list, id] { list->OnCommand(id); }, {}, [list, column] { return list->GetSortColumn() == column; });
    }
    // Each view command ticks the view code of the same mode.
    for (size_t mode = 0; mode < std::size(ListCmd::kViewCommands); ++mode) {
        // Both arrays are read at the same index, so they must keep the same order, with a code
        // for each command.
        const int id = ListCmd::kViewCommands[mode];
        const int code = ListCmd::kViewCodes[mode];
        table.Add(
            id, [list, id] { list->OnCommand(id); }, {}, [list, code] { return list->GetViewCode() == code; });
    }
    // The whole id range is registered however many drives there are; BrowseDrive() turns away the
    // ids without one.
    table.AddRange(Cmd::FirstDrive, Cmd::LastDrive, [this](int id) { BrowseDrive(id); });
    const std::pair<int, CPDFToolsPropertySheet::Page> toolPages[] = {
        {Cmd::ToolsMerger, CPDFToolsPropertySheet::MergerPage},
        {Cmd::ToolsSplitter, CPDFToolsPropertySheet::SplitterPage},
        {Cmd::ToolsPageExtractor, CPDFToolsPropertySheet::PageExtractorPage},
        {Cmd::ToolsPageRemover, CPDFToolsPropertySheet::PageRemoverPage},
        {Cmd::ToolsDocInfoFinder, CPDFToolsPropertySheet::DocInfoFinderPage}};
    // page is copied into a capture of its own, since C++17 does not let a lambda capture a
    // structured binding directly.
    for (const auto& [id, page] : toolPages)
        table.Add(id, [this, page = page] { m_frame.GetPDFToolsSheet()->ShowPage(page); });
}

void CFrameActions::BrowseDrive(int id)
{
    // With two drives, FirstDrive + 1 gives index 1 and is accepted, while FirstDrive + 2 gives 2
    // and is ignored.
    const int index = id - Cmd::FirstDrive;
    if (index < 0 || index >= m_frame.GetDriveCount())
        return;
    const QString root = m_frame.GetDrive(index).rootPath;
    // The list gets the folder before the tree's selection moves, so whatever that selection sets
    // off finds it already in place.
    m_frame.GetRightFileListView()->SetPendingFolder(root);
    m_frame.GetFolderTreeView()->SelectPath(root);
}
