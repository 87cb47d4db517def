#include "engine/base/CProgressCoalescer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Serves the GUI thread's events until `done` or a generous bound.
template <typename Done>
bool serveUntil(Done done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// Posts `changes` changes of a range and a position from a worker, all of
// them before the GUI thread looks: the range k * 2 and the position k for
// k from `from` on; the position counts each time it is applied.
void postBurst(CProgressCoalescer& pace, int from, int changes, int& shownRange, int& shownPosition, int& applied)
{
    std::thread worker([&] {
        for (int k = from; k < from + changes; ++k) {
            pace.Post(0, [&, k] { shownRange = k * 2; });
            pace.Post(1, [&, k] {
                shownPosition = k;
                ++applied;
            });
        }
    });
    worker.join();
}

} // namespace

// A worker's burst of changes is applied once, not once each, and what
// stays applied is the burst's last change of every key; so is a second
// burst that comes within the pace's interval. The bursts are whole before
// the GUI thread serves them, so no scheduling of a busy machine changes
// the count.
TEST(CProgressCoalescerTest, BurstIsAppliedOnceEndingWithTheLatestValues)
{
    CProgressCoalescer pace;
    constexpr int kChanges = 20000;
    int shownPosition = -1;
    int shownRange = -1;
    int applied = 0;
    postBurst(pace, 1, kChanges, shownRange, shownPosition, applied);
    EXPECT_TRUE(serveUntil([&] { return shownPosition == kChanges; }));
    EXPECT_EQ(shownRange, kChanges * 2);
    EXPECT_EQ(applied, 1) << "a change is not shown on its own";
    EXPECT_EQ(pace.FlushCount(), 1);

    postBurst(pace, kChanges + 1, kChanges, shownRange, shownPosition, applied);
    EXPECT_TRUE(serveUntil([&] { return shownPosition == 2 * kChanges; }));
    EXPECT_EQ(shownRange, 4 * kChanges);
    EXPECT_EQ(applied, 2);
    EXPECT_EQ(pace.FlushCount(), 2);
}

// Flush applies what waits at once, in the keys' order, without serving
// the queue; a change that arrives after it is shown later as ever.
TEST(CProgressCoalescerTest, FlushShowsTheLatestStateAtOnceInKeyOrder)
{
    CProgressCoalescer pace;
    QStringList calls;
    pace.Post(3, [&] { calls << QStringLiteral("texts 1"); });
    pace.Post(1, [&] { calls << QStringLiteral("range"); });
    pace.Post(3, [&] { calls << QStringLiteral("texts 2"); });
    pace.Flush();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("range"), QStringLiteral("texts 2")}));
    pace.Flush();
    EXPECT_EQ(calls.size(), 2) << "nothing waits twice";

    pace.Post(3, [&] { calls << QStringLiteral("texts 3"); });
    EXPECT_TRUE(serveUntil([&] { return calls.size() == 3; }));
    EXPECT_EQ(calls.last(), QStringLiteral("texts 3"));
}
