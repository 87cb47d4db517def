#include "controls/combos/CComboBoxWithToolTip.h"

#include "EventSpy.h"
#include "EventWait.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

const QString kLong =
    QStringLiteral("Page &p of &P — printed from the scanned contract of the fourteenth of March, second copy");

// What Qt waits before it takes away a tip it was told to hide, and more.
constexpr int kQtTipHideDelayMs = 1000;

// Qt takes a moment to take a tip away.
bool tipGone()
{
    return QTest::qWaitFor([] { return !QToolTip::isVisible(); }, kEventWaitMs);
}

class CComboBoxWithToolTipTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        combo.resize(120, combo.sizeHint().height());
        combo.addItems({QStringLiteral("Short"), kLong, QStringLiteral("Also short")});
        combo.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo, kEventWaitMs));
        QToolTip::hideText();
        ASSERT_TRUE(tipGone());
    }

    void TearDown() override
    {
        combo.hidePopup();
        QToolTip::hideText();
    }

    void hoverEntry(int row)
    {
        QAbstractItemView* list = combo.GetListWnd();
        const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
        QMouseEvent move(QEvent::MouseMove, at, list->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &move);
    }

    CComboBoxWithToolTip combo;
};

} // namespace

TEST_F(CComboBoxWithToolTipTest, OnlyAnEntryTooWideForTheListShowsItsTip)
{
    combo.showPopup();
    combo.GetListWnd()->setFixedWidth(120);
    hoverEntry(0);
    EXPECT_TRUE(tipGone());
    EXPECT_EQ(CComboBoxWithToolTip::GetTipEntry(), 0);
    hoverEntry(1);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), kLong);

    // Moving within the same entry does not show it again; leaving the list hides it.
    QToolTip::hideText();
    ASSERT_TRUE(tipGone());
    hoverEntry(1);
    EXPECT_FALSE(QToolTip::isVisible());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(combo.GetListWnd()->viewport(), &leave);
    EXPECT_EQ(CComboBoxWithToolTip::GetTipEntry(), -1);
    hoverEntry(1);
    EXPECT_TRUE(QToolTip::isVisible());
}

// A pointer resting on a cut entry keeps its tip: the list's own tool-tip
// event, which Qt sends once the pointer has rested for its wake-up delay,
// leaves it shown. The display time is lengthened so that a slow machine
// cannot end the tip before that event arrives.
// Fault guarded: the list answered that event with the tip text of the
// entry, which has none, and so hid the entry's tip about a second after
// it appeared.
TEST_F(CComboBoxWithToolTipTest, AnEntrysTipOutlastsThePointerRestingOnIt)
{
    struct DisplayTime {
        DisplayTime() { CComboBoxWithToolTip::SetTipDisplayTime(10 * kEventWaitMs); }
        ~DisplayTime() { CComboBoxWithToolTip::SetTipDisplayTime(9000); }
    } lengthened;
    combo.showPopup();
    combo.GetListWnd()->setFixedWidth(120);
    QWidget* viewport = combo.GetListWnd()->viewport();
    bool restedLongEnough = false;
    EventSpy spy(viewport, [&](QEvent* event) {
        if (event->type() == QEvent::ToolTip)
            restedLongEnough = true;
    });
    // A move as the window system delivers it (Qt wakes tips only for such
    // moves), once the list has taken the focus (a change of focus ends
    // every tip).
    QAbstractItemView* list = combo.GetListWnd();
    QWidget* popup = list->window();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == popup->windowHandle(); }, kEventWaitMs));
    const QPoint at = list->visualRect(list->model()->index(1, 0)).center();
    QTest::mouseMove(popup->windowHandle(), viewport->mapTo(popup, at));
    ASSERT_TRUE(QToolTip::isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return restedLongEnough; }, kEventWaitMs)) << "Qt sent the list no tip event";
    // A tip Qt hides goes after a short delay, on a timer started before
    // this one, which is therefore handled first, however slow the machine.
    bool later = false;
    QTimer::singleShot(kQtTipHideDelayMs, [&] { later = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return later; }, kEventWaitMs));
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), kLong);

    // Leaving the list still takes it away.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(viewport, &leave);
    EXPECT_TRUE(tipGone());
}

TEST_F(CComboBoxWithToolTipTest, TheComboAndItsEditFieldShowACutText)
{
    combo.setCurrentIndex(1);
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), combo.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&combo, &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), kLong);

    QToolTip::hideText();
    ASSERT_TRUE(tipGone());
    combo.setEditable(true);
    combo.setEditText(QStringLiteral("fits"));
    QHelpEvent onEdit(QEvent::ToolTip, QPoint(5, 5), combo.GetEditWnd()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(combo.GetEditWnd(), &onEdit);
    EXPECT_TRUE(tipGone());
    combo.setEditText(kLong);
    QApplication::sendEvent(combo.GetEditWnd(), &onEdit);
    EXPECT_TRUE(QToolTip::isVisible());
}

TEST_F(CComboBoxWithToolTipTest, TipsCanBeTurnedOffAndTheirTimeIsShared)
{
    combo.EnableTips(false);
    combo.setCurrentIndex(1);
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), combo.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&combo, &help);
    EXPECT_FALSE(QToolTip::isVisible());

    EXPECT_EQ(CComboBoxWithToolTip::GetTipDisplayTime(), 9000);
    CComboBoxWithToolTip::SetTipDisplayTime(4000);
    EXPECT_EQ(CComboBoxWithToolTip::GetTipDisplayTime(), 4000);
    CComboBoxWithToolTip::SetTipDisplayTime(9000);
}

TEST_F(CComboBoxWithToolTipTest, DisabledEntriesCannotBeChosenAndTheWheelPassesThem)
{
    EXPECT_EQ(combo.SetItemDisabled(3, true), 0);
    EXPECT_EQ(combo.SetItemDisabled(-1, true), 0);
    EXPECT_EQ(combo.SetItemDisabled(1, true), 1);
    EXPECT_TRUE(combo.IsItemDisabled(1));
    EXPECT_FALSE(combo.model()->flags(combo.model()->index(1, 0)) & Qt::ItemIsEnabled);

    combo.setCurrentIndex(0);
    QWheelEvent wheel(QPointF(5, 5), combo.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&combo, &wheel);
    EXPECT_EQ(combo.currentIndex(), 2);

    EXPECT_EQ(combo.SetItemDisabled(1, false), 1);
    EXPECT_TRUE(combo.model()->flags(combo.model()->index(1, 0)) & Qt::ItemIsEnabled);
}

TEST_F(CComboBoxWithToolTipTest, AWideListCanOpenAlignedRight)
{
    combo.GetListWnd()->setMinimumWidth(400);
    combo.showPopup();
    const int leftAligned = combo.GetListWnd()->window()->x();
    combo.hidePopup();
    combo.SetDropAlignment(CComboBoxWithToolTip::DropRight);
    combo.showPopup();
    QWidget* popup = combo.GetListWnd()->window();
    EXPECT_EQ(popup->x(), leftAligned - (popup->width() - combo.width()));
}
