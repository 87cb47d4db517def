// The main window's state kept over a restart on one profile: placement,
// a customised toolbar, the Folders and "Show PDF Only" states. Runs
// offscreen, and under Xvfb with real window positions (ctest's
// velmora_app_placement_xvfb).

#include "app/frame/CFolderToolBar.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/CMainSplitterWnd.h"
#include "app/frame/CommandIds.h"
#include "app/frame/CPDFBuildToolBar.h"
#include "app/startup/CVelmoraApp.h"
#include "app/startup/CWindowPlacement.h"
#include "EventWait.h"
#include "platform/CProfileStore.h"
#include "TempProfile.h"
#include "UserInput.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <limits>

#include <gtest/gtest.h>

namespace {

// The section that the tests seed with stored placements before a frame starts, and the one given
// to WindowPlacement::Load in the last test.
const QString kMainFrame = QStringLiteral("Main Frame");

// A missing entry reads as -999, a value no test expects, so a check for 0 such as "Show Folders
// Tree" cannot pass merely because nothing was written.
int profileInt(const char* section, const char* name)
{
    return CProfileStore::Current().GetProfileInt(QString::fromLatin1(section), QString::fromLatin1(name), -999);
}

// Restores from the current profile, so a test must write its stored values before calling this.
// The wait for exposure comes before any look at the geometry. A failed ASSERT leaves only this
// helper: the failure is recorded and the calling test carries on.
void startNormally(CMainFrame& frame)
{
    CVelmoraApp::RestoreMainWindow(frame);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame, kEventWaitMs));
}

// Whether the window comes to the geometry: on an X server the one asked
// for is reported back a moment after the window shows.
bool comesTo(const CMainFrame& frame, const QRect& geometry)
{
    return UserInput::waitFor([&] { return frame.geometry() == geometry; });
}

// For the checks that leave the position open and compare only the width and height.
bool comesToSize(const CMainFrame& frame, const QSize& size)
{
    return UserInput::waitFor([&] { return frame.geometry().size() == size; });
}

// The available area leaves out panels and docks and need not begin at 0,0, so the tests add their
// offsets to its left and top.
QRect screenArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

} // namespace

// Two frames on one profile stand for two runs: the first is changed by hand and closed, its
// entries are read back from the store, and the second must come up the same way without being
// told.
TEST(PlacementRoundTripTest, NormalPlacementToolbarAndBarStatesComeBack)
{
    TempProfile profile;
    const QRect area = screenArea();
    // Sized from the screen so that it fits: an area of 1920x1080 at 0,0 gives left 40, top 30,
    // width 1728 and height 864.
    const QRect rect(area.left() + 40, area.top() + 30, area.width() * 9 / 10, area.height() * 8 / 10);
    // Kept outside the block because the count is compared with the second frame's after the first
    // is gone.
    int buildButtons = 0;
    {
        CMainFrame frame;
        startNormally(frame);
        EXPECT_TRUE(frame.GetFolderToolBar()->IsChecked(Cmd::ShowFolders)); // first run: tree shown
        EXPECT_FALSE(frame.GetFolderToolBar()->IsChecked(Cmd::ShowPDFOnly));
        frame.setGeometry(rect);
        // The close must not come before the new geometry is reported, or the entries checked
        // below could hold the earlier rectangle.
        ASSERT_TRUE(UserInput::waitFor([&] { return frame.geometry() == rect; })) << "not placed where asked";
        // One button fewer than the default layout, so an equal count in the second frame can only
        // come from the saved state.
        ASSERT_TRUE(frame.GetBuildToolBar()->DeleteButton(0)); // the user's own layout
        buildButtons = int(frame.GetBuildToolBar()->BarButtons().size());
        // The tree starts shown, so this command hides it. The command's id, ShowFoldersTree,
        // differs from ShowFolders, the id of the button whose checked state is read.
        frame.RunCommand(Cmd::ShowFoldersTree);
        frame.GetFolderToolBar()->SetChecked(Cmd::ShowPDFOnly, true);
        frame.close();
    }
    // The stored show state is 1 for a normal window; the tests below use 2 for minimised and 3
    // for maximised.
    EXPECT_EQ(profileInt("Main Frame", "Position_showCmd"), 1);
    EXPECT_EQ(profileInt("Main Frame", "Position_rcNormalPosition.left"), rect.left());
    EXPECT_EQ(profileInt("Main Frame", "Position_rcNormalPosition.top"), rect.top());
    // The stored right and bottom lie one past the last pixel, unlike QRect::right() and
    // QRect::bottom(). With left 40 and width 1728 the entry is 1768, where QRect::right() gives
    // 1767.
    EXPECT_EQ(profileInt("Main Frame", "Position_rcNormalPosition.right"), rect.left() + rect.width());
    EXPECT_EQ(profileInt("Main Frame", "Position_rcNormalPosition.bottom"), rect.top() + rect.height());
    EXPECT_EQ(profileInt("Main Frame", "ShellIntegrate_Enabled"), 1);
    EXPECT_EQ(profileInt("Main Frame", "ShellIntegrate_Disabled"), 0);
    EXPECT_EQ(profileInt("Folders Tool Bar", "Show Folders Tree"), 0);
    EXPECT_EQ(profileInt("Folders Tool Bar", "Show PDF Files"), 1);
    // Only the presence of the entry is checked here; its content is judged by the button count of
    // the second frame.
    QByteArray layout;
    EXPECT_TRUE(CProfileStore::Current().GetProfileBinary(QStringLiteral("PDFBuildToolBarState"),
                                                          QStringLiteral("ToolbarStateInfo"), layout));

    profile.reopen();
    CMainFrame frame;
    startNormally(frame);
    EXPECT_TRUE(comesTo(frame, rect)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    EXPECT_FALSE(frame.isMaximized());
    EXPECT_EQ(int(frame.GetBuildToolBar()->BarButtons().size()), buildButtons);
    EXPECT_FALSE(frame.GetFolderToolBar()->IsChecked(Cmd::ShowFolders));
    // The pane itself is checked as well as its button, since the two could disagree after a
    // restore.
    EXPECT_TRUE(frame.GetMainSplitter()->widget(0)->isHidden());
    EXPECT_TRUE(frame.GetFolderToolBar()->IsChecked(Cmd::ShowPDFOnly));
}

TEST(PlacementRoundTripTest, MaximisedComesBackMaximisedWithItsNormalRectangle)
{
    TempProfile profile;
    const QRect area = screenArea();
    const QRect rect(area.left() + 10, area.top() + 20, area.width() * 9 / 10, area.height() * 9 / 10);
    {
        CMainFrame frame;
        startNormally(frame);
        frame.setGeometry(rect);
        ASSERT_TRUE(UserInput::waitFor([&] { return frame.geometry() == rect; })) << "not placed where asked";
        // Maximising comes only after the normal rectangle has been reached, because that
        // rectangle is what the window has to remember while maximised.
        frame.showMaximized();
        ASSERT_TRUE(UserInput::waitFor([&] { return frame.isMaximized(); }));
        frame.close();
    }
    EXPECT_EQ(profileInt("Main Frame", "Position_showCmd"), 3);
    // Ten pixels in from the area's left edge, so a maximised window's own left edge saved by
    // mistake would not match.
    EXPECT_EQ(profileInt("Main Frame", "Position_rcNormalPosition.left"), rect.left());

    profile.reopen();
    CMainFrame frame;
    startNormally(frame);
    EXPECT_TRUE(UserInput::waitFor([&] { return frame.isMaximized(); }));
    // Leaving the maximised state brings out the restored normal rectangle, which cannot be seen
    // before this.
    frame.showNormal();
    EXPECT_TRUE(UserInput::waitFor([&] { return frame.geometry().size() == rect.size(); }))
        << frame.width() << "x" << frame.height();
}

// No frame is minimised here: the entries are written directly, with a rectangle of 400x300, and
// the start must turn the minimised state into a normal one.
TEST(PlacementRoundTripTest, MinimisedComesBackNormal)
{
    TempProfile profile;
    CProfileStore& store = CProfileStore::Current();
    const QRect area = screenArea();
    store.WriteProfileInt(kMainFrame, QStringLiteral("Position_showCmd"), 2);
    store.WriteProfileInt(kMainFrame, QStringLiteral("Position_rcNormalPosition.left"), area.left() + 5);
    store.WriteProfileInt(kMainFrame, QStringLiteral("Position_rcNormalPosition.top"), area.top() + 5);
    store.WriteProfileInt(kMainFrame, QStringLiteral("Position_rcNormalPosition.right"), area.left() + 405);
    store.WriteProfileInt(kMainFrame, QStringLiteral("Position_rcNormalPosition.bottom"), area.top() + 305);
    CMainFrame frame;
    startNormally(frame);
    EXPECT_FALSE(frame.isMinimized());
    EXPECT_FALSE(frame.isMaximized());
}

// Fault guarded: a stored rectangle 1 px wide near a screen's right edge
// counted as on screen, and the window, as wide as it must be, showed 15
// pixels of itself there; a window off every screen was pulled to an edge.
TEST(PlacementRoundTripTest, WindowThatCannotBeGrabbedGetsTheDefaultPlacement)
{
    const QRect area = screenArea();
    // Where a first run really ends up, measured once and used as the expected result for both bad
    // positions.
    QRect firstRun;
    {
        TempProfile profile;
        CMainFrame frame;
        frame.CenterOnScreen();
        const QRect centred = frame.geometry();
        startNormally(frame);
        // Only the size is waited for; the position is then taken as it is, so that a place chosen
        // by the window manager becomes part of the expectation.
        ASSERT_TRUE(comesToSize(frame, centred.size()));
        firstRun = frame.geometry();
    }
    // QRect::right() is the last column inside, so right - 14 leaves 15 columns: in an area 1920
    // wide, 1905 to 1919. The second value lies wholly beyond the edge.
    const int lefts[] = {area.right() - 14, area.right() + 3000};
    for (const int left : lefts) {
        TempProfile profile;
        CProfileStore& store = CProfileStore::Current();
        store.WriteProfileInt(kMainFrame, QStringLiteral("Position_showCmd"), 1);
        store.WriteProfileInt(kMainFrame, QStringLiteral("Position_rcNormalPosition.left"), left);
        store.WriteProfileInt(kMainFrame, QStringLiteral("Position_rcNormalPosition.top"), area.top() + 100);
        store.WriteProfileInt(kMainFrame, QStringLiteral("Position_rcNormalPosition.right"), left + 1);
        store.WriteProfileInt(kMainFrame, QStringLiteral("Position_rcNormalPosition.bottom"), area.top() + 500);
        CMainFrame frame;
        // The default placement is set first, because a stored rectangle that is turned down
        // leaves the frame where it already is.
        frame.CenterOnScreen();
        startNormally(frame);
        EXPECT_TRUE(comesTo(frame, firstRun)) << "left " << left << ": at " << frame.geometry().x();
        // At least 100 pixels of the width must be on screen, or the whole width if the window is
        // narrower.
        EXPECT_GE(frame.geometry().intersected(area).width(), std::min(frame.geometry().width(), 100));
    }
}

TEST(PlacementRoundTripTest, FirstRunShowsTheCentredDefaultSize)
{
    TempProfile profile;
    CMainFrame frame;
    frame.CenterOnScreen();
    const QRect centred = frame.geometry();
    startNormally(frame);
    EXPECT_TRUE(comesToSize(frame, centred.size())) << frame.width() << "x" << frame.height();
    EXPECT_FALSE(frame.isMaximized());
}

// One stored rectangle and the expected verdict. The name becomes part of the test's name, so it
// must be unique and made of letters, digits or underscores.
struct PlacementCase {
    const char* name;
    QRect stored;
    QSize minimum; // the window's own minimum size
    bool restored;
};

class WindowPlacementOnScreensTest : public testing::TestWithParam<PlacementCase>
{
};

TEST_P(WindowPlacementOnScreensTest, RestoresOnlyAWindowWhoseTitleBarCanBeGrabbed)
{
    // Side by side: the second screen covers columns 1920 to 3199 and is 56 rows shorter than the
    // first.
    const QList<QRect> screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    const QRect frame = WindowPlacement::RestoredFrame(GetParam().stored, GetParam().minimum);
    EXPECT_EQ(WindowPlacement::IsOnScreens(frame, screens), GetParam().restored) << frame.x() << " " << frame.width();
}

// The cases close in on the limits. A left of 3100 leaves 100 columns on the second screen and
// passes, 3150 leaves 50 and fails, yet a window 50 wide that is fully on passes. A left of -799
// with width 800 leaves column 0 alone. A top of -590 with height 600 shows only the lowest 10
// rows, without the title bar.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowPlacementOnScreensTest,
    testing::Values(PlacementCase{"FullyOn", QRect(100, 100, 800, 600), QSize(400, 300), true},
                    PlacementCase{"AcrossTwoScreens", QRect(1800, 50, 400, 300), QSize(400, 300), true},
                    PlacementCase{"NarrowWindowFullyOn", QRect(100, 100, 50, 600), QSize(), true},
                    PlacementCase{"OnePixelWideWidenedOnScreen", QRect(500, 100, 1, 600), QSize(400, 300), true},
                    // 15 pixels of the window it widens to are on the second screen.
                    PlacementCase{"OnePixelWideAtTheRightEdge", QRect(3185, 100, 1, 600), QSize(400, 300), false},
                    PlacementCase{"OffToTheRight", QRect(5000, 100, 800, 600), QSize(400, 300), false},
                    PlacementCase{"PartlyOffWithTitleBarToGrab", QRect(3100, 100, 800, 600), QSize(400, 300), true},
                    PlacementCase{"PartlyOffTooLittleToGrab", QRect(3150, 100, 800, 600), QSize(400, 300), false},
                    PlacementCase{"OnePixelColumnOnTheLeft", QRect(-799, 100, 800, 600), QSize(400, 300), false},
                    PlacementCase{"TitleBarAboveTheTop", QRect(100, -590, 800, 600), QSize(400, 300), false},
                    PlacementCase{"TitleBarBelowTheBottom", QRect(100, 1070, 800, 600), QSize(400, 300), false}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

// Fault guarded: extreme stored values overflowed int (an abort under the
// undefined-behaviour checker); a rectangle no screen could hold is none.
TEST(PlacementRoundTripTest, ExtremeStoredValuesGiveTheDefaultPlacement)
{
    // Each row is left, top, right, bottom. The first two overflow when the edges are subtracted,
    // the third has a width of 10 but leaves no room to widen, and the last is merely inverted,
    // with a width of 100 - 500 = -400.
    const int extremes[][4] = {
        {std::numeric_limits<int>::min(), 0, std::numeric_limits<int>::max(), 500},
        {0, std::numeric_limits<int>::max(), 500, std::numeric_limits<int>::min()},
        {std::numeric_limits<int>::max() - 10, 0, std::numeric_limits<int>::max(), 300},
        {500, 500, 100, 100},
    };
    for (const auto& values : extremes) {
        // A new profile for each row, so no edge from the row before is left over.
        TempProfile profile;
        CProfileStore& store = CProfileStore::Current();
        const char* names[] = {"left", "top", "right", "bottom"};
        for (int i = 0; i < 4; ++i)
            store.WriteProfileInt(kMainFrame, QStringLiteral("Position_rcNormalPosition.") + QLatin1String(names[i]),
                                  values[i]);
        // Loaded directly first, to show that the values are refused at reading; the frame below
        // then shows that a whole start copes with them too.
        const WindowPlacement placement = WindowPlacement::Load(kMainFrame, QStringLiteral("Position"));
        EXPECT_FALSE(placement.HasRectangle()) << values[0] << " " << values[2];
        CMainFrame frame;
        frame.CenterOnScreen();
        const QRect centred = frame.geometry();
        startNormally(frame);
        EXPECT_TRUE(comesToSize(frame, centred.size())) << frame.width() << "x" << frame.height();
    }
}
