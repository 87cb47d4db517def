#include "controls/dialogs/ProgressBarPaint.h"

#include "EventWait.h"

#include <QCoreApplication>
#include <QEvent>
#include <QProgressBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Counts the paints a widget gets.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

// Fault guarded: every new value painted the bar at once (QProgressBar's
// own setValue), which under a fast worker kept the GUI thread painting.
// The value is taken at once and drawn with the window's next paint.
TEST(ProgressBarPaintTest, NewValuesAndRangesWaitForTheNextPaint)
{
    QWidget window;
    auto* bar = new QProgressBar(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(bar);
    bar->setRange(0, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kEventWaitMs));
    QCoreApplication::processEvents();
    PaintCounter counter;
    bar->installEventFilter(&counter);

    for (int value = 1; value <= 50; ++value)
        SetProgressValue(*bar, value);
    SetProgressRange(*bar, 0, 10); // resets the value, which painted at once too
    SetProgressValue(*bar, 7);
    EXPECT_EQ(counter.paints, 0);
    EXPECT_EQ(bar->value(), 7);
    EXPECT_EQ(bar->maximum(), 10);
    EXPECT_TRUE(bar->updatesEnabled());

    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }, kEventWaitMs));
    EXPECT_LE(counter.paints, 2);
}
