/*
 * Exercises the tray icon wrapper through its public calls, with FakeTrayArea deciding per test
 * whether a notification area exists. The tests cover showing and hiding, tip length, animation,
 * the menu's default item and windows that minimise into the tray. The fake area is declared ahead
 * of the tray, so it is in place before Create runs and outlives the tray. Colours read back from
 * the current icon reveal which frame the animation has reached.
 */
#include "controls/tray/CSystemTray.h"

#include "EventWait.h"
#include "FakeTrayArea.h"

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMenu>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

QIcon solidIcon(const QColor& color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    return QIcon(pixmap);
}

// Samples the centre of the 16 x 16 picture; a plain colour compares equal to QColor::rgb(), which
// is fully opaque.
QRgb iconColour(const QIcon& icon)
{
    return icon.pixmap(16, 16).toImage().pixel(8, 8);
}

} // namespace

TEST(CSystemTrayTest, HiddenIconIsShownAndHiddenAgain)
{
    FakeTrayArea area(true);
    CSystemTray tray;
    // The last argument true creates the icon hidden, so Create succeeds while IsShown stays
    // false.
    ASSERT_TRUE(tray.Create(QStringLiteral("Building..."), CSystemTray::BuildingIcon(), nullptr, true));
    EXPECT_FALSE(tray.IsShown());
    EXPECT_TRUE(tray.ShowIcon());
    EXPECT_TRUE(tray.IsShown());
    EXPECT_TRUE(tray.HideIcon());
    EXPECT_FALSE(tray.IsShown());
    EXPECT_TRUE(tray.HideIcon()); // hiding a hidden icon is fine
}

TEST(CSystemTrayTest, TipKeepsItsFirst63Characters)
{
    FakeTrayArea area(true);
    CSystemTray tray;
    ASSERT_TRUE(tray.Create(QStringLiteral("Building..."), QIcon(), nullptr, true));
    // 70 characters go in and 63 come back: the seven beyond the limit are dropped without the
    // call failing.
    const QString tip(70, QLatin1Char('x'));
    EXPECT_TRUE(tray.SetTooltipText(tip)); // a hidden icon keeps the latest tip
    EXPECT_EQ(tray.GetTooltipText(), tip.left(63));
}

TEST(CSystemTrayTest, AnimationStartsWithSecondIconAndStopPutsBackTheOldOne)
{
    FakeTrayArea area(true);
    CSystemTray tray;
    ASSERT_TRUE(tray.Create(QStringLiteral("Building..."), solidIcon(Qt::white), nullptr, true));
    EXPECT_FALSE(tray.Animate(100, -1)) << "no icons yet";
    ASSERT_TRUE(tray.SetIconList({solidIcon(Qt::red), solidIcon(Qt::green), solidIcon(Qt::blue)}));
    ASSERT_TRUE(tray.Animate(100, -1));
    // No events are processed in this test, so the 100 ms timer cannot step the icons and each
    // step comes from these calls. Starting at red (0), they show green (1), blue (2) and red
    // again.
    EXPECT_TRUE(tray.ShowNextIcon());
    EXPECT_EQ(iconColour(tray.GetIcon()), QColor(Qt::green).rgb());
    tray.ShowNextIcon();
    tray.ShowNextIcon();
    EXPECT_EQ(iconColour(tray.GetIcon()), QColor(Qt::red).rgb()) << "first icon after a full cycle";
    // Stopping brings back the white icon given to Create, not a frame of the list.
    EXPECT_TRUE(tray.StopAnimation());
    EXPECT_FALSE(tray.IsAnimating());
    EXPECT_EQ(iconColour(tray.GetIcon()), QColor(Qt::white).rgb());
    EXPECT_FALSE(tray.StopAnimation()) << "no timer ran";
}

TEST(CSystemTrayTest, TimerCyclesTheIcons)
{
    FakeTrayArea area(true);
    CSystemTray tray;
    ASSERT_TRUE(tray.Create(QString(), solidIcon(Qt::white), nullptr, false));
    tray.SetIconList(CSystemTray::BuildingAnimationIcons());
    ASSERT_TRUE(tray.Animate(5, 0));
    // The deadline bounds the wait: if the timer never fires, the test fails at the index check
    // instead of hanging.
    QDeadlineTimer deadline(kEventWaitMs);
    while (tray.CurrentIconIndex() < 3 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_GE(tray.CurrentIconIndex(), 3);
    EXPECT_TRUE(tray.IsAnimating());
}

TEST(CSystemTrayTest, DoubleClickTriggersTheDefaultItem)
{
    FakeTrayArea area(true);
    QMenu menu;
    QAction* minimise = menu.addAction(QStringLiteral("&Minimise"));
    // The item's data carries its command number, which SetMenuDefaultItem looks up below.
    minimise->setData(22878u);
    QAction* restore = menu.addAction(QStringLiteral("&Restore"));
    restore->setData(22877u);
    CSystemTray tray;
    ASSERT_TRUE(tray.Create(QString(), QIcon(), &menu, true));

    int first = 0;
    QObject::connect(minimise, &QAction::triggered, [&first]() { ++first; });
    EXPECT_TRUE(tray.ActivateDefaultItem()) << "the first item before any default was set";
    EXPECT_EQ(first, 1);

    int second = 0;
    QObject::connect(restore, &QAction::triggered, [&second]() { ++second; });
    // 22877 is the data of the second item, so activation now moves away from the first one.
    EXPECT_TRUE(tray.SetMenuDefaultItem(22877, false));
    EXPECT_TRUE(tray.ActivateDefaultItem());
    EXPECT_EQ(second, 1);
    EXPECT_EQ(menu.defaultAction(), restore);

    // An unknown number also clears the earlier default, and activation then fails rather than
    // falling back to the first item as it did at the start.
    EXPECT_FALSE(tray.SetMenuDefaultItem(4711, false));
    EXPECT_FALSE(tray.ActivateDefaultItem());
}

// Without a notification area nothing may hide itself into one.
TEST(CSystemTrayTest, WithoutNotificationAreaWindowsAreMinimisedNotHidden)
{
    FakeTrayArea area(false);
    CSystemTray tray;
    // Create reports failure here, and the calls after it must still be harmless: the tip is
    // refused, while hiding succeeds because nothing is shown.
    EXPECT_FALSE(tray.Create(QStringLiteral("Building..."), QIcon(), nullptr, true));
    EXPECT_FALSE(tray.SetTooltipText(QStringLiteral("Building 40%")));
    EXPECT_TRUE(tray.HideIcon());

    QWidget window;
    window.show();
    CSystemTray::MinimiseToTray(&window);
    EXPECT_TRUE(window.isVisible()) << "the window must stay reachable";
    EXPECT_TRUE(window.isMinimized());
    CSystemTray::MaximiseFromTray(&window);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMinimized());
}

TEST(CSystemTrayTest, WithNotificationAreaWindowGoesAwayAndComesBack)
{
    FakeTrayArea area(true);
    QWidget window;
    window.show();
    CSystemTray::MinimiseToTray(&window);
    EXPECT_FALSE(window.isVisible());
    CSystemTray::MaximiseFromTray(&window);
    EXPECT_TRUE(window.isVisible());
}

TEST(CSystemTrayTest, DrawnIconsLoad)
{
    EXPECT_FALSE(CSystemTray::BuildingIcon().pixmap(32, 32).isNull());
    const QList<QIcon> icons = CSystemTray::BuildingAnimationIcons();
    // Stops the test on a wrong count, since at(8) below needs at least nine icons.
    ASSERT_EQ(icons.size(), 16);
    // Frames half a cycle apart must differ, which catches a list that repeats one drawing.
    EXPECT_NE(icons.first().pixmap(32, 32).toImage(), icons.at(8).pixmap(32, 32).toImage());
}
