/*
 * Checks the menu that offers the buttons a narrow band has cut off. The placement table calls
 * PlacePopup with plain rectangles and needs no bar or screen. The other tests lay out a bar, in
 * two of them tell it through OnReBarChildSize how much room is left, and only then build the
 * popup, which takes its entries from the bar when it is constructed.
 */
#include "controls/toolbars/CToolBarPopup.h"

#include "TestToolBar.h"

#include <QApplication>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace TestBar;

namespace {

const QRect kDesktop(0, 0, 1024, 768);

// The clear rectangle is the chevron, which the popup must not cover; an empty one lifts that
// rule.
struct PlaceCase {
    const char* name;
    QPoint point;
    QRect clear;
    QPoint expected;
};

class PlacementTable : public ::testing::TestWithParam<PlaceCase>
{
};

TEST_P(PlacementTable, KeepsOnTheDesktopAndOutOfTheChevron)
{
    const PlaceCase& c = GetParam();
    EXPECT_EQ(CToolBarPopup::PlacePopup(QSize(120, 100), c.point, c.clear, kDesktop), c.expected);
}

// The popup is 120 by 100 on a desktop of 1024 by 768. At the bottom, 760 is first pushed up to
// 768 - 100 = 668, which would cover the chevron at 740, so the popup ends there instead: 740 -
// 100 = 640. At the right edge 1024 - 120 gives 904.
INSTANTIATE_TEST_SUITE_P(Table, PlacementTable,
                         ::testing::Values(
                             // Under the chevron, which it does not cover.
                             PlaceCase{"BelowTheChevron", QPoint(500, 30), QRect(500, 10, 14, 20), QPoint(500, 30)},
                             // At the bottom of the screen the popup is pushed up over the
                             // chevron and then opens above it.
                             PlaceCase{"AboveAtTheBottom", QPoint(500, 760), QRect(500, 740, 14, 20), QPoint(500, 640)},
                             // At the right edge it moves left.
                             PlaceCase{"LeftAtTheRightEdge", QPoint(1000, 30), QRect(1000, 10, 14, 20),
                                       QPoint(904, 30)},
                             // Without a rectangle to keep clear it only stays on the desktop.
                             PlaceCase{"NoClearRectangle", QPoint(-20, 700), QRect(), QPoint(0, 668)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CToolBarPopup, WithoutLabelsShowsImagesAndTips)
{
    Bar bar;
    bar.SetTextOptions(toNoTextLabels);
    bar.resize(bar.sizeHint());
    bar.show();
    QApplication::processEvents();
    // The room ends exactly where Settings begins, which cuts off Settings, a separator and Help.
    // Two actions are expected, so the separator adds none. The bar must be laid out before this,
    // or the left edge would mean nothing.
    bar.OnReBarChildSize(QRect(), QRect(0, 0, bar.ButtonWidget(Settings)->geometry().left(), 20));
    CToolBarPopup popup(&bar);
    EXPECT_FALSE(popup.ShowsText());
    ASSERT_EQ(popup.actions().size(), 2);
    EXPECT_TRUE(popup.actions()[0]->text().isEmpty());
    EXPECT_EQ(popup.actions()[0]->toolTip(), QStringLiteral("Settings"));
    EXPECT_TRUE(popup.toolTipsVisible());
    EXPECT_FALSE(popup.actions()[0]->icon().isNull());
}

TEST(CToolBarPopup, NothingCutOffShowsNothing)
{
    Bar bar;
    // At its preferred size the bar has room for its buttons, so the popup stays empty and
    // ShowPopup reports false.
    bar.resize(bar.sizeHint());
    bar.show();
    QApplication::processEvents();
    CToolBarPopup popup(&bar);
    EXPECT_TRUE(popup.actions().isEmpty());
    EXPECT_FALSE(popup.ShowPopup(CToolBarPopup::TPM_VERTICAL, QPoint(0, 0), QRect()));
}

TEST(CToolBarPopup, CopiesTheStateOfTheButtons)
{
    Bar bar;
    bar.resize(bar.sizeHint());
    bar.show();
    QApplication::processEvents();
    // Disabled before the popup is built, because the popup copies the state at that time.
    bar.CommandAction(Help)->setEnabled(false);
    // One pixel of width cuts off even the first button, so the entries run from Load to Help.
    bar.OnReBarChildSize(QRect(), QRect(0, 0, 1, 20));
    CToolBarPopup popup(&bar);
    ASSERT_FALSE(popup.actions().isEmpty());
    EXPECT_EQ(popup.actions().first()->data().toInt(), int(Load));
    EXPECT_FALSE(popup.actions().last()->isEnabled());
    EXPECT_EQ(popup.actions().last()->text(), QStringLiteral("Help"));
}

} // namespace
