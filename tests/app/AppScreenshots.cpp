// Pictures of the main window for review and for the manual.
// Built into velmora_app_screenshots, which ctest does not run; run it with
// VELMORA_SCREENSHOT_DIR naming a folder (scripts/screenshots does so).

#include "app/frame/CAboutDlg.h"
#include "app/frame/CFolderToolBar.h"
#include "app/frame/CGoToolBar.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/CMainMenu.h"
#include "app/frame/CommandIds.h"
#include "app/frame/CPaneLayout.h"
#include "app/frame/CPDFBuildToolBar.h"
#include "app/frame/CSettingsSheetHost.h"
#include "BrowsedFrame.h"
#include "browser/CExplorerListView.h"
#include "browser/CFileBrowser.h"
#include "browser/CFolderListingModel.h"
#include "browser/CFolderTreeView.h"
#include "browser/CShellItemModel.h"
#include "BrowserFixture.h"
#include "controls/toolbars/CToolBarEx.h"
#include "engine/ui/CJobEventLoop.h"
#include "Screenshots.h"
#include "settings/CPDFSettingsFileCommands.h"
#include "settings/CPDFSettingsGeneralPropertyPage.h"
#include "settings/CPDFSettingsProjectFile.h"
#include "settings/CPDFSettingsPropertySheet.h"
#include "SmallFileSystem.h"
#include "StalledFileSystem.h"
#include "TempDir.h"
#include "TempProfile.h"

#include <QApplication>
#include <QDir>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <utility>

#include <gtest/gtest.h>

namespace {

using Screenshots::save;

class AppScreenshots : public ScreenshotTest
{
protected:
    // As a fixture member it is made before the test body and destroyed after it, so it spans the
    // whole life of each frame a test makes.
    TempProfile profile;
};

// Finds a menu of the menu bar by its whole title, mnemonic ampersand included: "&Tools" matches,
// "Tools" does not. Gives null when no title matches, so callers check the result before they open
// it.
QMenu* topMenu(CMainFrame& frame, const QString& title)
{
    for (QAction* action : frame.menuBar()->actions()) {
        if (action->text() == title)
            return action->menu();
    }
    return nullptr;
}

} // namespace

TEST_F(AppScreenshots, MainWindowLayouts)
{
    CMainFrame frame;
    frame.resize(1000, 700);
    frame.show();
    // Lets the pending show, layout and paint events run before the first picture.
    QApplication::processEvents();
    save(&frame, QStringLiteral("main-window-full"));
    frame.RunCommand(Cmd::BrowserOnly);
    save(&frame, QStringLiteral("main-window-browser-only"));
    frame.RunCommand(Cmd::ListOnly);
    save(&frame, QStringLiteral("main-window-list-only"));
    // Leaves the list-only layout first, so that the folder tree command acts on the full window
    // and the picture differs from the first one by the tree alone.
    frame.RunCommand(Cmd::FullMode);
    frame.RunCommand(Cmd::ShowFoldersTree);
    save(&frame, QStringLiteral("main-window-tree-hidden"));
}

// The window browsing the fixture folder in each view, its tree opened
// with the dimmed dot folder and the links, and the two context menus.
TEST_F(AppScreenshots, MainWindowBrowsing)
{
    BrowserFixture fixture;
    // Declared after the fixture and before the frame: destruction runs the other way, so the
    // frame goes while the sandbox and the folder still exist.
    BrowserSandbox sandbox(fixture);
    CMainFrame frame;
    frame.resize(1100, 720);
    frame.show();
    ASSERT_TRUE(browseTo(frame, fixture.path()));
    CFileBrowser* browser = frame.GetBrowser();
    // browseTo has made the fixture folder the tree's current item, so this opens that folder and
    // shows its children.
    browser->Tree()->expand(browser->Tree()->currentIndex());
    // PDF information arrives in the background; waiting for it keeps half-filled rows out of the
    // pictures.
    waitUntil([browser] { return browser->Model()->PdfInfoPending() == 0; });
    const std::pair<int, const char*> views[] = {{Cmd::ViewDetails, "main-window-browsing-details"},
                                                 {Cmd::ViewTiles, "main-window-browsing-tiles"},
                                                 {Cmd::ViewSmallIcons, "main-window-browsing-small-icons"},
                                                 {Cmd::ViewList, "main-window-browsing-list"}};
    for (const auto& [command, name] : views) {
        frame.RunCommand(command);
        save(&frame, QString::fromLatin1(name));
    }
    // The loop ended in the list view, so the details view is brought back for the selection
    // picture.
    frame.RunCommand(Cmd::ViewDetails);
    selectNames(frame, {"photo.jpg", "three.pdf"});
    save(&frame, QStringLiteral("main-window-browsing-selection"));
    {
        // popup() returns at once, where exec() would block until the menu closed, so the test can
        // go on to take the picture. The scope destroys this menu before the next one is built.
        QMenu menu;
        browser->BuildListMenu(menu);
        menu.popup(QPoint(0, 0));
        save(&menu, QStringLiteral("main-window-list-menu"));
        menu.close();
    }
    {
        QMenu menu;
        // The menu is built for "sub", looked up as a child of the tree's current folder, so the
        // tree must still stand on the fixture folder here.
        browser->BuildTreeMenu(menu, browser->Model()->ChildNamed(browser->Tree()->CurrentSourceIndex(), "sub"));
        menu.popup(QPoint(0, 0));
        save(&menu, QStringLiteral("main-window-tree-menu"));
        menu.close();
    }
    frame.RunCommand(Cmd::UpOneFolder);
    browseTo(frame, QString());
    save(&frame, QStringLiteral("main-window-browsing-computer"));
}

TEST_F(AppScreenshots, ToolBarTextOptions)
{
    const QList<QPair<ToolBarTextOptions, QString>> options{{toTextLabels, "main-toolbars-text-labels"},
                                                            {toTextOnRight, "main-toolbars-selective-text-on-right"},
                                                            {toNoTextLabels, "main-toolbars-no-text-labels"}};
    CMainFrame frame;
    frame.resize(1000, 500);
    frame.show();
    // All three tool bars get the same option before each picture, since one picture shows them
    // together.
    for (const auto& [option, name] : options) {
        frame.GetBuildToolBar()->SetTextOptions(option);
        frame.GetFolderToolBar()->SetTextOptions(option);
        frame.GetGoToolBar()->SetTextOptions(option);
        QApplication::processEvents();
        // The pictured widget is found by position, as the first item of the central layout.
        // Anything inserted above it would be pictured in its place.
        QWidget* bar = frame.centralWidget()->layout()->itemAt(0)->widget();
        save(bar, name);
    }
}

TEST_F(AppScreenshots, MenusAndAbout)
{
    CMainFrame frame;
    frame.show();
    // The titles keep their ampersands because topMenu compares the full action text.
    for (const auto& [title, name] : {std::pair{QStringLiteral("&Tools"), QStringLiteral("menu-tools")},
                                      std::pair{QStringLiteral("&View"), QStringLiteral("menu-view")},
                                      std::pair{QStringLiteral("&Options"), QStringLiteral("menu-options")}}) {
        QMenu* menu = topMenu(frame, title);
        ASSERT_NE(menu, nullptr);
        menu->popup(QPoint(0, 0));
        save(menu, name);
        menu->hide();
    }
    QToolButton* go = frame.GetGoToolBar()->ButtonWidget(Cmd::Go);
    ASSERT_NE(go, nullptr);
    // The drives menu belongs to the Go button and not to the menu bar, so it is reached through
    // the tool bar and not through topMenu.
    QMenu* drives = go->menu();
    ASSERT_NE(drives, nullptr);
    drives->popup(QPoint(0, 0));
    save(drives, QStringLiteral("menu-go-drives"));
    drives->hide();
    CAboutDlg about(&frame);
    about.show();
    save(&about, QStringLiteral("about"));
}

// The window at the smallest size it is made for and at a large one, in
// each view of the file list, and browsing a deep folder at the small size.
TEST_F(AppScreenshots, MainWindowViewModesAtTwoSizes)
{
    BrowserFixture fixture;
    // Five levels below the fixture folder, with long names, so that the path is long for a window
    // 800 wide.
    const QString deep = fixture.dir().makeDir(
        QStringLiteral("sub/nested/a folder with a rather long name/and one more level/the deepest folder"));
    BrowserSandbox sandbox(fixture);
    CMainFrame frame;
    frame.show();
    // Details comes last on purpose of the order: each size ends in that view, and the deep-folder
    // picture after the loops is taken in it.
    const std::pair<int, const char*> views[] = {{Cmd::ViewTiles, "tiles"},
                                                 {Cmd::ViewSmallIcons, "small-icons"},
                                                 {Cmd::ViewList, "list"},
                                                 {Cmd::ViewDetails, "details"}};
    for (const QSize size : {QSize(800, 600), QSize(1600, 1000)}) {
        frame.resize(size);
        ASSERT_TRUE(browseTo(frame, fixture.path()));
        for (const auto& [command, name] : views) {
            frame.RunCommand(command);
            QApplication::processEvents();
            // The size and the view make the file name, for example "main-window-800x600-tiles",
            // so no picture replaces another.
            save(&frame, QStringLiteral("main-window-%1x%2-%3").arg(size.width()).arg(size.height()).arg(name));
        }
    }
    // Made small again after the large size.
    frame.resize(800, 600);
    QApplication::processEvents();
    // A window does not shrink below its minimum size. If the large size had left contents that
    // need more than 800, the frame would stay wider and this check would fail.
    EXPECT_EQ(frame.width(), 800);
    ASSERT_TRUE(browseTo(frame, deep));
    QApplication::processEvents();
    save(&frame, QStringLiteral("main-window-800x600-deep-folder"));
}

// A folder whose entries do not come: "Loading…", then "Not responding",
// in the list and the address bar, at the small size and a large one.
TEST_F(AppScreenshots, MainWindowWithAFolderThatHasNotAnswered)
{
    BrowserFixture fixture;
    BrowserSandbox sandbox(fixture);
    CMainFrame frame;
    frame.show();
    const CFileBrowser* browser = frame.GetBrowser();
    for (const QSize size : {QSize(800, 600), QSize(1100, 720)}) {
        // Serves both as the name of the folder to mount on and as the start of the picture names,
        // for example "main-window-800x600".
        const QString name = QStringLiteral("main-window-%1x%2").arg(size.width()).arg(size.height());
        // A folder of its own for each size: one listed once shows no note again.
        StalledFileSystem stalled(fixture.dir().makeDir(name), {QStringLiteral("a.pdf")});
        // GTEST_SKIP returns from the whole test, not just from this turn of the loop.
        if (!stalled.mounted())
            GTEST_SKIP() << stalled.skipReason().toStdString();
        frame.resize(size);
        ASSERT_TRUE(browseTo(frame, fixture.path()));
        save(&frame, name + QStringLiteral("-answered"));
        // Listings are held before the navigation starts; the other way round, the folder could
        // answer before either note appeared.
        stalled.holdListings();
        // browseTo cannot be used here: it waits for a loaded listing, which does not come while
        // listings are held.
        frame.GetBrowser()->Navigate(stalled.path());
        // The notes are awaited in the order in which they appear, so one navigation gives both
        // pictures.
        for (const QString& note : {QStringLiteral("Loading…"), QStringLiteral("Not responding")}) {
            ASSERT_TRUE(waitUntil([&] { return browser->List()->ProgressNote() == note; }));
            save(&frame,
                 name + (note.startsWith(u'L') ? QStringLiteral("-loading") : QStringLiteral("-not-responding")));
        }
        // Releases the held listing first, because browseTo succeeds only once the folder is
        // loaded.
        stalled.answerListings();
        ASSERT_TRUE(browseTo(frame, stalled.path()));
        save(&frame, name + QStringLiteral("-answered-late"));
    }
}

// The drop-down menus of the Views and Build buttons.
TEST_F(AppScreenshots, ToolBarDropDowns)
{
    CMainFrame frame;
    frame.show();
    for (const auto& [command, name] : {std::pair{Cmd::Views, QStringLiteral("menu-views-dropdown")},
                                        std::pair{Cmd::BuildButton, QStringLiteral("menu-build-dropdown")}}) {
        QToolButton* button = nullptr;
        CToolBarEx* owner = nullptr;
        // Asks each tool bar for the button and keeps the first that has it, together with its
        // owner. Without the !button test, a later bar would overwrite the found button with its
        // own answer.
        for (CToolBarEx* bar : frame.findChildren<CToolBarEx*>()) {
            if (!button && (button = bar->ButtonWidget(command)))
                owner = bar;
        }
        ASSERT_NE(button, nullptr);
        QMenu* menu = button->menu();
        ASSERT_NE(menu, nullptr);
        // Opening the menu with popup() bypasses the button, so the owner's signal is sent by hand
        // to let its receivers prepare the menu first.
        emit owner->DropDown(command, menu);
        menu->popup(QPoint(0, 0));
        save(menu, name);
        menu->hide();
    }
}

// The messages of "Load settings..." and "Save settings..." that say why
// they failed, over the main window at 800 by 600.
TEST_F(AppScreenshots, SettingsFileMessages)
{
    TempDir dir;
    // The sheet, host, frame and commands are declared in the order in which they refer to each
    // other, so each is destroyed before what it uses.
    CPDFSettingsPropertySheet sheet;
    sheet.LoadPDFSettings();
    CSettingsSheetHost host(sheet);
    CMainFrame frame(AppStartMode::Normal, &host);
    frame.resize(800, 600);
    frame.show();
    CPDFSettingsFileCommands commands(host, &frame);
    // Gives the saved file a known "GeneralSettings_BuildMode=1" line, which the edit below looks
    // for. The page's value must reach the settings through SavePDFSettings before the project
    // file is written.
    sheet.GetGeneralPropertyPage()->SetBuildMode(1);
    sheet.SavePDFSettings();
    const QString sound = dir.filePath(QStringLiteral("Monthly report.vmp"));
    QString reason;
    ASSERT_TRUE(CPDFSettingsProjectFile::Save(CProfileStore::Current(), sound, &reason)) << reason.toStdString();
    QByteArray edited = readFileBytes(sound);
    // Changes one value and leaves the rest of the file as saved. If the text were not found,
    // replace() would change nothing, the file would load like the sound one, and no message would
    // be there to picture.
    edited.replace("GeneralSettings_BuildMode=1", "GeneralSettings_BuildMode=0");
    const QString handEdited = dir.writeFile(QStringLiteral("Monthly report (edited).vmp"), edited);
    // Filled up so that the save finds no room. Where it cannot be mounted, the loop leaves out
    // the disk-full message and still pictures the other.
    SmallFileSystem small;
    if (small.mounted())
        small.fill();
    // The calls are stored and not made here, because each blocks in its message box and the timer
    // that closes the box must be running first.
    const std::pair<std::function<void()>, QString> messages[] = {
        {[&] { commands.LoadSettings(handEdited); }, QStringLiteral("message-load-settings-edited-by-hand")},
        {[&] { commands.SaveSettings(small.filePath(QStringLiteral("Monthly report.vmp"))); },
         QStringLiteral("message-save-settings-disk-full")},
    };
    for (const auto& [show, name] : messages) {
        if (name.endsWith(QStringLiteral("disk-full")) && !small.mounted())
            continue;
        bool seen = false;
        // Looks for the box on every turn of its own event loop.
        QTimer look;
        // The init-capture gives the lambda its own copy of name, as a structured binding cannot
        // be captured directly before C++20.
        QObject::connect(&look, &QTimer::timeout, [&, name = name] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box)
                return;
            // Stopped before the picture is taken, so that events handled during save() cannot
            // enter this handler again.
            look.stop();
            seen = true;
            save(box, name);
            // Ends the box's own event loop, which lets the blocked show() below return.
            box->close();
        });
        // A zero interval fires whenever the event loop has nothing else to do, so the box is
        // found soon after it opens.
        look.start(0);
        show();
        EXPECT_TRUE(seen) << name.toStdString();
    }
}

// The File menu opened while a job runs, at 800 by 600: Exit alone can be chosen.
TEST_F(AppScreenshots, FileMenuDuringAJob)
{
    CMainFrame frame;
    frame.resize(800, 600);
    frame.show();
    CJobEventLoop loop(nullptr);
    // Queued before Run() and so carried out inside the job's loop, where the menu is in its
    // during-a-job state.
    QTimer::singleShot(0, [&] {
        QMenuBar* bar = frame.menuBar();
        QAction* file = bar->actions().value(0);
        // A mouse click, unlike popup(), also shows that the menu bar still takes input during a
        // job. actionGeometry is in the bar's coordinates, as mouseClick expects.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file).center());
        QApplication::processEvents();
        ASSERT_TRUE(file->menu()->isVisible());
        QList<QAction*> enabled;
        for (QAction* item : file->menu()->actions()) {
            // Separators and submenu titles can be enabled without being commands, so they are
            // left out of the count.
            if (item->isEnabled() && !item->isSeparator() && !item->menu())
                enabled.append(item);
        }
        EXPECT_EQ(enabled.size(), 1);
        save(file->menu(), QStringLiteral("menu-file-during-a-job"));
        save(&frame, QStringLiteral("main-window-800x600-during-a-job"));
        file->menu()->hide();
        // Lets Run() below return; the menu is hidden before that.
        loop.Finished();
    });
    loop.Run();
}
