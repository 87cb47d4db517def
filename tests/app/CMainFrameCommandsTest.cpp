// The main window's command table: enabling rules and ticks as the menus
// show them, and commands given without a control.

#include "app/frame/CCommandTable.h"
#include "app/frame/CDefaultSettingsHost.h"
#include "app/frame/CFileCountStatusBar.h"
#include "app/frame/CFolderToolBar.h"
#include "app/frame/CGoToolBar.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/CommandIds.h"
#include "app/frame/CPaneLayout.h"
#include "app/lists/CBuildHandOff.h"
#include "app/lists/CDragDropFileListView.h"
#include "app/lists/CLeftDirectoryTreeView.h"
#include "app/lists/CRightFileListView.h"
#include "BrowsedFrame.h"
#include "BrowserFixture.h"
#include "controls/tray/CSystemTray.h"
#include "EventWait.h"
#include "TempProfile.h"
#include <QToolButton>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Searches depth first and returns the first match, or null. An action that opens a submenu is
// entered but not compared itself. An action without data reads as 0, so 0 is no usable id here.
QAction* findAction(QMenu* menu, int id)
{
    for (QAction* action : menu->actions()) {
        if (QMenu* popup = action->menu()) {
            if (QAction* found = findAction(popup, id))
                return found;
        } else if (action->data().toInt() == id) {
            return action;
        }
    }
    return nullptr;
}

// The menu bar is searched before the tray menu, so an id found in both gives the menu bar's item.
QAction* menuItem(CMainFrame& frame, int id)
{
    for (QAction* top : frame.menuBar()->actions()) {
        if (QAction* found = findAction(top->menu(), id))
            return found;
    }
    return findAction(frame.TrayMenu(), id);
}

// What the user sees when the item's menu opens.
struct ItemState {
    bool enabled;
    bool checked;
};

// Emits aboutToShow by hand, so that states set on opening are up to date without a menu popping
// up. This relies on the action's parent being the menu that holds it. An unknown id records a
// failure and returns both states as false instead of crashing the test.
ItemState open(CMainFrame& frame, int id)
{
    QAction* action = menuItem(frame, id);
    EXPECT_NE(action, nullptr) << id;
    if (!action)
        return {};
    QMenu* menu = qobject_cast<QMenu*>(action->parent());
    emit menu->aboutToShow();
    return {action->isEnabled(), action->isChecked()};
}

class CMainFrameCommandsTest : public testing::Test
{
protected:
    TempProfile profile;
    // The frames are given a pointer to this host. As a member of the fixture it outlives the
    // frame that each test body makes.
    CDefaultSettingsHost settings;
};

} // namespace

struct TrayCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* name;
    bool hideSetting;
    bool visible;
    bool minimiseEnabled;
    bool restoreEnabled;
};

class CMainFrameTrayRuleTest : public CMainFrameCommandsTest, public testing::WithParamInterface<TrayCase>
{
};

TEST_P(CMainFrameTrayRuleTest, TrayItemsFollowTheHideSettingAndVisibility)
{
    const TrayCase& c = GetParam();
    settings.Settings().General.HideMainWindowWhenMinimized = c.hideSetting ? 1 : 0;
    CMainFrame frame(AppStartMode::Normal, &settings);
    frame.setVisible(c.visible);
    EXPECT_EQ(open(frame, Cmd::TrayMinimise).enabled, c.minimiseEnabled);
    EXPECT_EQ(open(frame, Cmd::TrayRestore).enabled, c.restoreEnabled);
    EXPECT_TRUE(open(frame, Cmd::TrayAbout).enabled);
}

// With the setting on, exactly one of the two items is enabled: Minimise while the window is
// shown, Restore while it is hidden. With the setting off both are disabled, whatever the
// visibility.
INSTANTIATE_TEST_SUITE_P(Rules, CMainFrameTrayRuleTest,
                         testing::Values(TrayCase{"HideOnShown", true, true, true, false},
                                         TrayCase{"HideOnHidden", true, false, false, true},
                                         TrayCase{"HideOffShown", false, true, false, false},
                                         TrayCase{"HideOffHidden", false, false, false, false}),
                         [](const testing::TestParamInfo<TrayCase>& info) { return std::string(info.param.name); });

TEST_F(CMainFrameCommandsTest, ExitFromTheTrayIsDisabledWhileBuilding)
{
    CMainFrame frame(AppStartMode::Normal, &settings);
    frame.show();
    // Both start as true, the opposite of what is expected, so the test also fails if the job
    // runner is not called at all.
    bool exitEnabled = true;
    bool exitRan = true;
    // Runs inside RunCommand(BuildAll), the only time at which the window counts as building. The
    // exit command is tried both ways: as the menu shows it, and sent without a control.
    frame.HandOff().SetJobRunner([&](bool) {
        exitEnabled = open(frame, Cmd::TrayExit).enabled;
        exitRan = frame.RunCommand(Cmd::TrayExit);
    });
    frame.RunCommand(Cmd::BuildAll);
    EXPECT_FALSE(exitEnabled);
    EXPECT_FALSE(exitRan);
    EXPECT_TRUE(frame.isVisible());
    // The rule is read afresh on opening, so Exit comes back as soon as the job is over.
    EXPECT_TRUE(open(frame, Cmd::TrayExit).enabled);
}

TEST_F(CMainFrameCommandsTest, CommandWithoutAControlRunsOnlyWhileItsRuleHolds)
{
    CMainFrame frame(AppStartMode::Normal, &settings);
    frame.show();
    // Minimise is disabled without the hide setting: sent anyway, nothing happens.
    EXPECT_FALSE(frame.RunCommand(Cmd::TrayMinimise));
    EXPECT_TRUE(frame.isVisible());
    EXPECT_FALSE(frame.RunCommand(424242)); // no such command
}

TEST_F(CMainFrameCommandsTest, TicksFollowTheirState)
{
    TempDir dir;
    dir.writeFile("a.jpg", "a");
    dir.writeFile("b.png", "b");
    BrowserSandbox sandbox(dir.path());
    CMainFrame frame(AppStartMode::Normal, &settings);
    frame.show();
    ASSERT_TRUE(browseTo(frame, dir.path()));
    // The state of a fresh window, which the commands below then change item by item.
    EXPECT_TRUE(open(frame, Cmd::FullMode).checked);
    EXPECT_FALSE(open(frame, Cmd::BrowserOnly).checked);
    EXPECT_TRUE(open(frame, Cmd::ShowFoldersTree).checked);
    EXPECT_TRUE(open(frame, Cmd::ViewDetails).checked);
    EXPECT_FALSE(open(frame, Cmd::RecursiveBuilding).checked);
    EXPECT_TRUE(open(frame, Cmd::StatusBar).checked);

    // BrowserOnly, ViewList and SortByType each choose one of a group, so the tick has to leave
    // FullMode, ViewDetails and SortByName. The other three commands flip a state of their own.
    frame.RunCommand(Cmd::BrowserOnly);
    frame.RunCommand(Cmd::ShowFoldersTree);
    frame.RunCommand(Cmd::RecursiveBuilding);
    frame.RunCommand(Cmd::StatusBar);
    frame.RunCommand(Cmd::ViewList);
    frame.RunCommand(Cmd::SortByType);
    EXPECT_FALSE(open(frame, Cmd::FullMode).checked);
    EXPECT_TRUE(open(frame, Cmd::BrowserOnly).checked);
    EXPECT_FALSE(open(frame, Cmd::ShowFoldersTree).checked);
    // The toolbar button has another id than the menu item, yet both must follow the one state of
    // the folder tree.
    EXPECT_FALSE(frame.GetFolderToolBar()->IsChecked(Cmd::ShowFolders));
    EXPECT_TRUE(open(frame, Cmd::RecursiveBuilding).checked);
    EXPECT_FALSE(open(frame, Cmd::StatusBar).checked);
    EXPECT_TRUE(open(frame, Cmd::ViewList).checked);
    EXPECT_FALSE(open(frame, Cmd::ViewDetails).checked);
    EXPECT_TRUE(open(frame, Cmd::SortByType).checked);
    EXPECT_FALSE(open(frame, Cmd::SortByName).checked);
}

TEST_F(CMainFrameCommandsTest, BuildButtonTakesTheChoiceOfItsDropDown)
{
    CMainFrame frame(AppStartMode::Normal, &settings);
    QList<bool> runs;
    // `all` is true for a build of all files and false for one of the selected files.
    frame.HandOff().SetJobRunner([&](bool all) { runs.append(all); });
    frame.RunCommand(Cmd::BuildButton);
    frame.RunCommand(Cmd::ChooseSelectedFiles);
    frame.RunCommand(Cmd::BuildButton);
    frame.RunCommand(Cmd::BuildButton);
    frame.RunCommand(Cmd::BuildAll); // the menu's own choice
    // Five commands but four runs, because ChooseSelectedFiles only sets the choice. The button
    // builds all at first, then twice the selection, as the choice stays. BuildAll ignores the
    // choice and gives the last true.
    EXPECT_EQ(runs, (QList<bool>{true, false, false, true}));
}

TEST_F(CMainFrameCommandsTest, PaneCommandsArePassedOnToTheFileList)
{
    TempDir dir;
    BrowserSandbox sandbox(dir.path()); // Go on an empty address: its question is answered
    CMainFrame frame(AppStartMode::Normal, &settings);
    QList<int> received;
    QObject::connect(frame.GetRightFileListView(), &CRightFileListView::CommandReceived,
                     [&](int id) { received.append(id); });
    for (int id : {Cmd::UpOneFolder, Cmd::MenuMoveUp, Cmd::MenuRemove, Cmd::Filter, Cmd::RefreshButton,
                   Cmd::SortByKeywords, Cmd::ViewSmallIcons, Cmd::Go})
        frame.RunCommand(id);
    // Eight commands give nine entries. The menu ids are translated into the list's own, as
    // UpOneFolder into UpOneLevel; Filter and RefreshButton together give three entries; the sort,
    // view and Go ids arrive unchanged. The order counts, since the lists are compared entry by
    // entry.
    EXPECT_EQ(received,
              (QList<int>{Cmd::UpOneLevel, Cmd::ListMoveUp, Cmd::ListRemove, Cmd::Refresh, Cmd::ListApplyFilter,
                          Cmd::Refresh, Cmd::SortByKeywords, Cmd::ViewSmallIcons, Cmd::Go}));
}

// Fault guarded: hiding into a notification area that does not exist
// would leave the window with no way back.
TEST_F(CMainFrameCommandsTest, MinimisingWithoutANotificationAreaKeepsAnOrdinaryWindow)
{
    // A static setting that outlives this test: 0 stands for no notification area, 1 for one that
    // is there. The checks below are EXPECTs, which do not leave the test early, so the reset at
    // its end is reached.
    CSystemTray::SetTrayAvailableForTesting(0);
    settings.Settings().General.HideMainWindowWhenMinimized = 1;
    CMainFrame frame(AppStartMode::Normal, &settings);
    frame.show();
    frame.showMinimized();
    // The change of window state is handled through events, so a wrongly hidden window would only
    // show up after this.
    QApplication::processEvents();
    EXPECT_FALSE(frame.isHidden());
    EXPECT_FALSE(frame.Tray().IsShown());
    CSystemTray::SetTrayAvailableForTesting(-1);
}

TEST_F(CMainFrameCommandsTest, MinimisingWithTheHideSettingGoesIntoTheNotificationArea)
{
    CSystemTray::SetTrayAvailableForTesting(1);
    settings.Settings().General.HideMainWindowWhenMinimized = 1;
    CMainFrame frame(AppStartMode::Normal, &settings);
    frame.show();
    frame.showMinimized();
    // Hiding is the answer to the minimising, so it has to be given its turn before the window is
    // checked.
    QApplication::processEvents();
    EXPECT_TRUE(frame.isHidden());
    EXPECT_TRUE(open(frame, Cmd::TrayRestore).enabled);
    // The way back: the command is enabled because the window is hidden with the setting on, and
    // it must show the window again.
    frame.RunCommand(Cmd::TrayRestore);
    EXPECT_TRUE(frame.isVisible());
    CSystemTray::SetTrayAvailableForTesting(-1);
}

TEST_F(CMainFrameCommandsTest, FocusInTheDragDropListMakesItTheSourceUntilTheJobEnds)
{
    CMainFrame frame(AppStartMode::Normal, &settings);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame, kEventWaitMs));
    CRightFileListView* list = frame.GetRightFileListView();
    // Taken down while the job runs, because both states are cleared again before RunCommand
    // returns.
    struct Seen {
        bool building;
        bool dragDropSource;
    };
    QList<Seen> seen;
    frame.HandOff().SetJobRunner([&](bool) { seen.append({frame.HandOff().IsBuilding(), list->UsesDragDropList()}); });

    // The source follows the focus at the moment the build is started, which is why the window had
    // to be on screen first.
    frame.GetDragDropFileListView()->ListControl()->setFocus();
    frame.RunCommand(Cmd::BuildAll);
    EXPECT_FALSE(list->UsesDragDropList()); // cleared after the job
    EXPECT_FALSE(frame.HandOff().IsBuilding());

    list->ListControl()->setFocus();
    frame.RunCommand(Cmd::BuildAll);
    // Clears the focus flags of both lists directly instead of moving the focus, which leaves
    // neither list as the active one.
    frame.GetDragDropFileListView()->SetHasFocusFlag(false);
    list->SetHasFocusFlag(false);
    frame.RunCommand(Cmd::BuildAll); // focus nowhere: the folder listing
    ASSERT_EQ(seen.size(), 3);
    // Only the first job reads the drag-drop list. The second shows that its choice does not stick
    // once the other list has the focus.
    EXPECT_TRUE(seen[0].building && seen[0].dragDropSource);
    EXPECT_FALSE(seen[1].dragDropSource);
    EXPECT_FALSE(seen[2].dragDropSource);
}

TEST_F(CMainFrameCommandsTest, GoDriveMenuListsTheVolumesAndBrowsesTheChosenOne)
{
    CMainFrame frame(AppStartMode::Normal, &settings);
    QMenu* drives = frame.GetGoToolBar()->ButtonWidget(Cmd::Go)->menu();
    ASSERT_NE(drives, nullptr);
    // The menu is filled when it opens, so it has to be told that it is about to show before its
    // entries are counted.
    emit drives->aboutToShow();
    ASSERT_EQ(drives->actions().size(), frame.GetDriveCount());
    // Without a volume, the first entry and GetDrive(0) below would not exist.
    ASSERT_GT(frame.GetDriveCount(), 0);
    EXPECT_EQ(drives->actions().first()->text(), frame.GetDrive(0).displayName);
    drives->actions().first()->trigger();
    EXPECT_EQ(frame.GetFolderTreeView()->SelectedPath(), QStringLiteral("/"));
    // The folder is only pending here: choosing a volume sets the tree and the target at once, and
    // the test does not wait for the listing.
    EXPECT_EQ(frame.GetRightFileListView()->PendingFolder(), QStringLiteral("/"));
    emit drives->aboutToShow(); // opened again: the same list, not twice over
    EXPECT_EQ(drives->actions().size(), frame.GetDriveCount());
}

TEST_F(CMainFrameCommandsTest, DeactivationRemembersTheListThatHadTheFocus)
{
    CMainFrame frame(AppStartMode::Normal, &settings);
    QWidget other;
    frame.show();
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame, kEventWaitMs));
    // Both lists are cast to their common base and both enum values to int, since the pairs in a
    // braced list must have one type.
    for (const auto& [list, expected] :
         {std::pair{static_cast<CPaneView*>(frame.GetDragDropFileListView()), int(ActiveFileListDragDrop)},
          std::pair{static_cast<CPaneView*>(frame.GetRightFileListView()), int(ActiveFileListExplorer)}}) {
        // The window is activated again in each round, because the round before left `other`
        // active. Only then can the list take the focus and the switch to `other` deactivate the
        // frame.
        QApplication::setActiveWindow(&frame);
        list->ListControl()->setFocus();
        QApplication::setActiveWindow(&other);
        QApplication::processEvents();
        EXPECT_EQ(frame.GetLastActiveFileList(), expected);
    }
}
