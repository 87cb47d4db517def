// The main window's state kept over a restart on one profile: placement,
// a customised toolbar, the Folders and "Show PDF Only" states. Runs
// offscreen, and under Xvfb with real window positions (ctest's
// velmora_app_placement_xvfb).

#include "CFolderToolBar.h"
#include "CMainFrame.h"
#include "CMainSplitterWnd.h"
#include "CommandIds.h"
#include "CPDFBuildToolBar.h"
#include "CProfileStore.h"
#include "CVelmoraApp.h"
#include "CWindowPlacement.h"
#include "EventWait.h"
#include "TempProfile.h"
#include "UserInput.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <limits>

#include <gtest/gtest.h>

namespace {

const QString kMainFrame = QStringLiteral("Main Frame");

int profileInt(const char* section, const char* name)
{
    return CProfileStore::Current().GetProfileInt(QString::fromLatin1(section), QString::fromLatin1(name), -999);
}

void startNormally(CMainFrame& frame)
{
    CVelmoraApp::RestoreMainWindow(frame);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame, kEventWaitMs));
    QTest::qWait(50);
}

QRect screenArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

} // namespace

TEST(PlacementRoundTripTest, NormalPlacementToolbarAndBarStatesComeBack)
{
    TempProfile profile;
    const QRect area = screenArea();
    const QRect rect(area.left() + 40, area.top() + 30, area.width() * 9 / 10, area.height() * 8 / 10);
    int buildButtons = 0;
    {
        CMainFrame frame;
        startNormally(frame);
        EXPECT_TRUE(frame.GetFolderToolBar()->IsChecked(Cmd::ShowFolders)); // first run: tree shown
        EXPECT_FALSE(frame.GetFolderToolBar()->IsChecked(Cmd::ShowPDFOnly));
        frame.setGeometry(rect);
        ASSERT_TRUE(UserInput::waitFor([&] { return frame.geometry() == rect; })) << "not placed where asked";
        ASSERT_TRUE(frame.GetBuildToolBar()->DeleteButton(0)); // the user's own layout
        buildButtons = int(frame.GetBuildToolBar()->BarButtons().size());
        frame.RunCommand(Cmd::ShowFoldersTree);
        frame.GetFolderToolBar()->SetChecked(Cmd::ShowPDFOnly, true);
        frame.close();
    }
    EXPECT_EQ(profileInt("Main Frame", "Position_showCmd"), 1);
    EXPECT_EQ(profileInt("Main Frame", "Position_rcNormalPosition.left"), rect.left());
    EXPECT_EQ(profileInt("Main Frame", "Position_rcNormalPosition.top"), rect.top());
    EXPECT_EQ(profileInt("Main Frame", "Position_rcNormalPosition.right"), rect.left() + rect.width());
    EXPECT_EQ(profileInt("Main Frame", "Position_rcNormalPosition.bottom"), rect.top() + rect.height());
    EXPECT_EQ(profileInt("Main Frame", "ShellIntegrate_Enabled"), 1);
    EXPECT_EQ(profileInt("Main Frame", "ShellIntegrate_Disabled"), 0);
    EXPECT_EQ(profileInt("Folders Tool Bar", "Show Folders Tree"), 0);
    EXPECT_EQ(profileInt("Folders Tool Bar", "Show PDF Files"), 1);
    QByteArray layout;
    EXPECT_TRUE(CProfileStore::Current().GetProfileBinary(QStringLiteral("PDFBuildToolBarState"),
                                                          QStringLiteral("ToolbarStateInfo"), layout));

    profile.reopen();
    CMainFrame frame;
    startNormally(frame);
    EXPECT_EQ(frame.geometry(), rect);
    EXPECT_FALSE(frame.isMaximized());
    EXPECT_EQ(int(frame.GetBuildToolBar()->BarButtons().size()), buildButtons);
    EXPECT_FALSE(frame.GetFolderToolBar()->IsChecked(Cmd::ShowFolders));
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
        frame.showMaximized();
        ASSERT_TRUE(UserInput::waitFor([&] { return frame.isMaximized(); }));
        frame.close();
    }
    EXPECT_EQ(profileInt("Main Frame", "Position_showCmd"), 3);
    EXPECT_EQ(profileInt("Main Frame", "Position_rcNormalPosition.left"), rect.left());

    profile.reopen();
    CMainFrame frame;
    startNormally(frame);
    EXPECT_TRUE(frame.isMaximized());
    frame.showNormal();
    EXPECT_TRUE(UserInput::waitFor([&] { return frame.geometry().size() == rect.size(); }))
        << frame.width() << "x" << frame.height();
}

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

TEST(PlacementRoundTripTest, RectangleOffEveryScreenIsPulledBack)
{
    TempProfile profile;
    CProfileStore& store = CProfileStore::Current();
    const QRect area = screenArea();
    const int left = area.right() + 3000;
    store.WriteProfileInt(kMainFrame, QStringLiteral("Position_showCmd"), 1);
    store.WriteProfileInt(kMainFrame, QStringLiteral("Position_rcNormalPosition.left"), left);
    store.WriteProfileInt(kMainFrame, QStringLiteral("Position_rcNormalPosition.top"), 100);
    store.WriteProfileInt(kMainFrame, QStringLiteral("Position_rcNormalPosition.right"), left + 400);
    store.WriteProfileInt(kMainFrame, QStringLiteral("Position_rcNormalPosition.bottom"), 400);
    CMainFrame frame;
    startNormally(frame);
    EXPECT_TRUE(area.intersects(frame.geometry())) << frame.geometry().x();
    EXPECT_EQ(frame.geometry().size(), QSize(400, 300));
}

TEST(PlacementRoundTripTest, FirstRunShowsTheCentredDefaultSize)
{
    TempProfile profile;
    CMainFrame frame;
    frame.CenterOnScreen();
    const QRect centred = frame.geometry();
    startNormally(frame);
    EXPECT_EQ(frame.geometry().size(), centred.size());
    EXPECT_FALSE(frame.isMaximized());
}

struct PullCase {
    QRect rect;
    QRect expected;
};

class WindowPlacementPullTest : public testing::TestWithParam<PullCase>
{
};

TEST_P(WindowPlacementPullTest, MovesOntoTheNearestScreen)
{
    const QList<QRect> screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    EXPECT_EQ(WindowPlacement::PullOntoScreens(GetParam().rect, screens), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowPlacementPullTest,
    testing::Values(PullCase{QRect(100, 100, 800, 600), QRect(100, 100, 800, 600)}, // on a screen: kept
                    PullCase{QRect(1800, 50, 400, 300), QRect(1800, 50, 400, 300)}, // across two screens: kept
                    PullCase{QRect(-900, 200, 800, 600), QRect(0, 200, 800, 600)}, // left of the first
                    PullCase{QRect(5000, 900, 800, 600), QRect(2400, 424, 800, 600)}, // right of the second
                    PullCase{QRect(100, 3000, 2500, 1500), QRect(0, 0, 1920, 1080)}, // too big: cut to the screen
                    // Fault guarded: a window a pixel on screen was left there.
                    PullCase{QRect(-799, 100, 800, 600), QRect(0, 100, 800, 600)}, // one pixel column on screen
                    PullCase{QRect(100, -590, 800, 600), QRect(100, 0, 800, 600)}, // title bar above the top
                    PullCase{QRect(3150, 100, 800, 600), QRect(2400, 100, 800, 600)})); // 50 pixels of title bar

// Fault guarded: extreme stored values overflowed int (an abort under the
// undefined-behaviour checker); a rectangle no screen could hold is none.
TEST(PlacementRoundTripTest, ExtremeStoredValuesGiveTheDefaultPlacement)
{
    const int extremes[][4] = {
        {std::numeric_limits<int>::min(), 0, std::numeric_limits<int>::max(), 500},
        {0, std::numeric_limits<int>::max(), 500, std::numeric_limits<int>::min()},
        {std::numeric_limits<int>::max() - 10, 0, std::numeric_limits<int>::max(), 300},
        {500, 500, 100, 100},
    };
    for (const auto& values : extremes) {
        TempProfile profile;
        CProfileStore& store = CProfileStore::Current();
        const char* names[] = {"left", "top", "right", "bottom"};
        for (int i = 0; i < 4; ++i)
            store.WriteProfileInt(kMainFrame, QStringLiteral("Position_rcNormalPosition.") + QLatin1String(names[i]),
                                  values[i]);
        const WindowPlacement placement = WindowPlacement::Load(kMainFrame, QStringLiteral("Position"));
        EXPECT_FALSE(placement.HasRectangle()) << values[0] << " " << values[2];
        CMainFrame frame;
        frame.CenterOnScreen();
        const QRect centred = frame.geometry();
        startNormally(frame);
        EXPECT_EQ(frame.geometry().size(), centred.size());
    }
}
