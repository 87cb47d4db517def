#include "controls/combos/CComboBoxWithToolTip.h"

#include "EventWait.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

const QString kLong =
    QStringLiteral("Page &p of &P — printed from the scanned contract of the fourteenth of March, second copy");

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
