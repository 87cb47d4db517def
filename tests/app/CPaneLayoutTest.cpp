// The layout modes and the bars on the real splitters of a main window.

#include "app/frame/CPaneLayout.h"
#include "app/frame/CDragDropSplitterWnd.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/CMainSplitterWnd.h"
#include "app/frame/CommandIds.h"
#include "app/lists/CDragDropFileListView.h"
#include "app/lists/CRightFileListView.h"
#include "controls/toolbars/CSizableReBar.h"
#include "EventWait.h"
#include "TempProfile.h"

#include <QApplication>
#include <QSplitterHandle>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives a shown main window through layout commands, mouse drags and resizes, then checks the
// splitters' sizes, the visible bands and the lists' focus flags. Each test gets its own frame and
// profile, so no dragged proportion carries over from one test to the next. The helpers read the
// live splitters on every call, so a value needed for comparison has to be stored before the next
// command. In the outer splitter row 0 is the browser and row 1 the drag-and-drop list; in the
// inner one pane 0 is the folder tree.
class CPaneLayoutTest : public testing::Test
{
protected:
    void SetUp() override
    {
        frame.resize(900, 700);
        frame.show();
        // A failed ASSERT in SetUp keeps the test body from running on a window that has no real
        // sizes yet.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame, kEventWaitMs));
    }

    CDragDropSplitterWnd* outer() { return frame.GetDragDropSplitter(); }
    CMainSplitterWnd* inner() { return frame.GetMainSplitter(); }
    int top() { return outer()->CurrentSize(0); }
    int bottom() { return outer()->CurrentSize(1); }
    int total() { return outer()->TotalSize(); }
    // isVisibleTo asks about the band relative to the frame, so the answer doesn't depend on the
    // frame itself being on screen.
    bool bandShown(int band) { return frame.GetReBar()->BandChild(band)->isVisibleTo(&frame); }

    // Drags the outer bar by `dy` pixels with the mouse.
    void dragOuterBar(int dy)
    {
        // QSplitter keeps handle 0 hidden; handle 1 is the bar between the two rows.
        QSplitterHandle* bar = outer()->handle(1);
        const QPoint middle = bar->rect().center();
        QTest::mousePress(bar, Qt::LeftButton, {}, middle);
        // The move is built by hand to carry the held left button, since QSplitterHandle ignores
        // moves without it.
        QMouseEvent move(QEvent::MouseMove, QPointF(middle + QPoint(0, dy)),
                         bar->mapToGlobal(QPointF(middle + QPoint(0, dy))), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, middle + QPoint(0, dy));
    }

    // Declared before the frame, so the profile exists before the frame is built and outlives it.
    TempProfile profile;
    CMainFrame frame;
};

} // namespace

TEST_F(CPaneLayoutTest, StartsInFullModeAtThreeQuartersToAQuarter)
{
    EXPECT_TRUE(frame.Layout().IsFullMode());
    EXPECT_NEAR(top(), total() * 0.75, 1.0); // the pixel the cut loses goes to one row
}

TEST_F(CPaneLayoutTest, BrowserOnlyThenListOnlyBringsTheListBackBeforeHidingTheBrowser)
{
    dragOuterBar(-200); // the browser row at a little over a third
    const int draggedTop = top();
    frame.RunCommand(Cmd::BrowserOnly);
    EXPECT_TRUE(frame.Layout().IsBrowserOnly());
    EXPECT_EQ(bottom(), 0);
    EXPECT_TRUE(bandShown(1) && bandShown(2) && bandShown(3));

    frame.RunCommand(Cmd::ListOnly);
    EXPECT_TRUE(frame.Layout().IsListOnly());
    EXPECT_TRUE(frame.GetMainSplitter()->isHidden());
    EXPECT_FALSE(bandShown(1) || bandShown(2) || bandShown(3));

    frame.RunCommand(Cmd::FullMode);
    EXPECT_TRUE(bandShown(1) && bandShown(2) && bandShown(3));
    EXPECT_FALSE(frame.GetDragDropFileListView()->isHidden());
    // The dragged height has to survive both single-pane modes, not fall back to three quarters.
    EXPECT_NEAR(top(), draggedTop, 2);
}

TEST_F(CPaneLayoutTest, DragIsRefusedWhileARowIsHidden)
{
    frame.RunCommand(Cmd::ListOnly);
    // Lets pending layout work finish, so that a late resize isn't mistaken for an effect of the
    // drag.
    QApplication::processEvents();
    const QList<int> before = outer()->sizes();
    dragOuterBar(100);
    EXPECT_EQ(outer()->sizes(), before);
    EXPECT_FALSE(outer()->IsRowRatioSet()); // a click while hidden records nothing
}

TEST_F(CPaneLayoutTest, DraggedProportionIsKeptOnResize)
{
    dragOuterBar(-150);
    ASSERT_TRUE(outer()->IsRowRatioSet());
    const double ratio = double(top()) / total();
    frame.resize(900, 500);
    QApplication::processEvents();
    EXPECT_NEAR(double(top()) / total(), ratio, 0.01);
    // Shows that the drag really moved the bar off its starting 0.75; otherwise an ignored drag
    // could pass the check above.
    EXPECT_LT(ratio, 0.7);
}

TEST_F(CPaneLayoutTest, ResizeInListOnlyLeavesTheRowsAlone)
{
    frame.RunCommand(Cmd::ListOnly);
    frame.resize(900, 500);
    QApplication::processEvents();
    // The hidden browser row must not be given a share of the new height.
    EXPECT_EQ(top(), 0);
    EXPECT_GT(bottom(), 0);
}

TEST_F(CPaneLayoutTest, PressingABarMovesTheFocusToItsList)
{
    frame.activateWindow();
    QTest::mousePress(outer()->handle(1), Qt::LeftButton, {}, outer()->handle(1)->rect().center());
    QTest::mouseRelease(outer()->handle(1), Qt::LeftButton, {}, outer()->handle(1)->rect().center());
    EXPECT_TRUE(frame.GetDragDropFileListView()->HasFocusFlag());

    QTest::mousePress(inner()->handle(1), Qt::LeftButton, {}, inner()->handle(1)->rect().center());
    QTest::mouseRelease(inner()->handle(1), Qt::LeftButton, {}, inner()->handle(1)->rect().center());
    EXPECT_TRUE(frame.GetRightFileListView()->HasFocusFlag());
    EXPECT_FALSE(frame.GetDragDropFileListView()->HasFocusFlag());
}

TEST_F(CPaneLayoutTest, TreeComesBackAtAQuarterFirstThenAtItsOldWidthClamped)
{
    const int quarter = inner()->width() / 4;
    frame.RunCommand(Cmd::ShowFoldersTree); // hide
    EXPECT_TRUE(frame.GetMainSplitter()->widget(0)->isHidden());
    EXPECT_FALSE(inner()->CanDragBar());
    frame.RunCommand(Cmd::ShowFoldersTree); // first show in the run
    EXPECT_NEAR(inner()->CurrentSize(0), quarter, 1);

    // 40 pixels is below a quarter of the pane total: with a total of 880, the hide and show below
    // bring the tree back at 220.
    inner()->SetPaneSizes(40, inner()->TotalSize() - 40); // a narrow tree
    frame.RunCommand(Cmd::ShowFoldersTree);
    frame.RunCommand(Cmd::ShowFoldersTree);
    EXPECT_EQ(inner()->CurrentSize(0), int(inner()->TotalSize() * 0.25));
}
