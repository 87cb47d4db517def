/*
 * Checks how a window's child controls take their shares of a size change, and how the window's
 * size limits follow the resize control's state. The fixture supplies a fixed 300 by 200 window
 * with a button and a list, both owned by the window. Each test attaches a CResizeCtrl, through
 * its constructor or Create, before it adds controls or sets limits. The arithmetic is tested
 * apart through the static Distribute.
 */
#include "controls/layout/CResizeCtrl.h"

#include <QApplication>
#include <QPushButton>
#include <QResizeEvent>
#include <QSizeGrip>

#include <gtest/gtest.h>

namespace {

class CResizeCtrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Minimum and maximum are now equal, so the window can change size only after the resize
        // control lifts these limits.
        window.setFixedSize(300, 200);
        ok = new QPushButton(QStringLiteral("OK"), &window);
        ok->setObjectName(QStringLiteral("ok"));
        ok->setGeometry(200, 160, 80, 24);
        list = new QWidget(&window);
        list->setObjectName(QStringLiteral("list"));
        list->setGeometry(10, 10, 280, 140);
    }

    void resizeTo(int width, int height)
    {
        window.resize(width, height);
        // A window that is not shown gets no resize event at once, so one is sent by hand.
        QResizeEvent event(QSize(width, height), window.size());
        QApplication::sendEvent(&window, &event);
    }

    QWidget window;
    QPushButton* ok = nullptr;
    QWidget* list = nullptr;
};

} // namespace

TEST_F(CResizeCtrlTest, ControlsFollowTheirPartsOfTheChange)
{
    CResizeCtrl resize(&window);
    EXPECT_GT(window.maximumWidth(), 300);
    EXPECT_TRUE(resize.Add(ok, {100, 100, 0, 0}));
    EXPECT_TRUE(resize.Add(QStringLiteral("list"), {0, 0, 100, 100}));
    // The change is +50 by +60. At 100 percent the button's left goes from 200 to 250 and its top
    // from 160 to 220, while the list grows from 280 by 140 to 330 by 200.
    resizeTo(350, 260);
    // The button keeps its distance from the bottom-right corner; the list stretches.
    EXPECT_EQ(ok->geometry(), QRect(250, 220, 80, 24));
    EXPECT_EQ(list->geometry(), QRect(10, 10, 330, 200));
}

TEST(CResizeCtrlDistributeTest, FractionsAreCarriedInTheRemainder)
{
    int width = 100;
    int remainder = 0;
    // 11 * 50 = 550 gives 5 whole pixels and leaves 50, which the next call adds to 1 * 50 to make
    // one more pixel.
    CResizeCtrl::Distribute(11, 50, 100, true, width, remainder);
    EXPECT_EQ(width, 105);
    EXPECT_EQ(remainder, 50);
    CResizeCtrl::Distribute(1, 50, 100, true, width, remainder);
    EXPECT_EQ(width, 106);
    EXPECT_EQ(remainder, 0);

    // A size stops at 0 and keeps the shortfall.
    int small = 3;
    int shortfall = 0;
    // -10 * 50 / 100 is -5, but only 3 can be taken; the missing 2 pixels are kept as -200 in
    // units of the scale.
    CResizeCtrl::Distribute(-10, 50, 100, true, small, shortfall);
    EXPECT_EQ(small, 0);
    EXPECT_EQ(shortfall, -200);
    // Fault guarded: a change that exactly made up the shortfall was carried
    // again, so the size drifted.
    CResizeCtrl::Distribute(4, 50, 100, true, small, shortfall);
    EXPECT_EQ(small, 0);
    EXPECT_EQ(shortfall, 0);
    CResizeCtrl::Distribute(6, 50, 100, true, small, shortfall);
    EXPECT_EQ(small, 3);

    int still = 7;
    int none = 0;
    CResizeCtrl::Distribute(25, 0, 100, false, still, none);
    EXPECT_EQ(still, 7);
}

TEST_F(CResizeCtrlTest, PartsBeyondTheScaleOrForeignWidgetsAreRefused)
{
    CResizeCtrl resize(&window);
    // The shares for position and size along one axis count together: 60 + 50 exceeds 100.
    EXPECT_FALSE(resize.Add(ok, {60, 0, 50, 0}));
    EXPECT_FALSE(resize.Add(ok, {-1, 0, 0, 0}));
    QWidget stranger;
    EXPECT_FALSE(resize.Add(&stranger, {0, 0, 0, 0}));
    EXPECT_FALSE(resize.Add(QStringLiteral("missing"), {0, 0, 0, 0}));
    // A list stops at its first refusal.
    EXPECT_FALSE(resize.Add(
        QList<CResizeCtrl::Entry>{{QStringLiteral("ok"), {100, 100, 0, 0}}, {QStringLiteral("list"), {0, 0, 120, 0}}}));
    // The entry before the refused one was added and stays, so removing it succeeds, while the
    // list was not added.
    EXPECT_TRUE(resize.Remove(ok));
    EXPECT_FALSE(resize.Remove(QStringLiteral("list")));
    EXPECT_FALSE(resize.Create(&window));
}

TEST_F(CResizeCtrlTest, DisablingMakesAFixedWindowFixedAgain)
{
    CResizeCtrl resize;
    ASSERT_TRUE(resize.Create(&window, false));
    EXPECT_FALSE(resize.IsEnabled());
    EXPECT_EQ(window.maximumSize(), QSize(300, 200));
    resize.SetEnabled(true);
    resize.SetMinimumTrackingSizeFromCurrent();
    EXPECT_EQ(resize.GetMinimumTrackingSize(), QSize(300, 200));
    EXPECT_EQ(window.minimumSize(), QSize(300, 200));
    resize.SetMaximumTrackingSize(QSize(600, 400));
    EXPECT_EQ(window.maximumSize(), QSize(600, 400));
    resize.SetGripEnabled(true);
    EXPECT_TRUE(window.findChild<QSizeGrip*>());
    resizeTo(400, 300);
    // Disabling fixes the window at one size and removes the grip, but the rectangle recorded at
    // creation remains.
    resize.SetEnabled(false);
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_FALSE(window.findChild<QSizeGrip*>());
    EXPECT_EQ(resize.GetInitialWindowRect().size(), QSize(300, 200));
}
