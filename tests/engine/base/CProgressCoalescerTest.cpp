#include "engine/base/CProgressCoalescer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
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

} // namespace

// A worker's burst of changes is applied a few times, not once each, and
// what stays applied is the burst's last change of every key.
TEST(CProgressCoalescerTest, BurstIsAppliedFewTimesEndingWithTheLatestValues)
{
    CProgressCoalescer pace;
    constexpr int kChanges = 20000;
    int shownPosition = -1;
    int shownRange = -1;
    int applied = 0;
    std::atomic<bool> posted{false};
    std::thread worker([&] {
        for (int k = 1; k <= kChanges; ++k) {
            pace.Post(0, [&, k] { shownRange = k * 2; });
            pace.Post(1, [&, k] {
                shownPosition = k;
                ++applied;
            });
        }
        posted.store(true);
    });
    EXPECT_TRUE(serveUntil([&] { return posted.load() && shownPosition == kChanges; }));
    worker.join();
    EXPECT_EQ(shownPosition, kChanges);
    EXPECT_EQ(shownRange, kChanges * 2);
    EXPECT_EQ(applied, pace.FlushCount());
    EXPECT_LT(applied, kChanges / 100) << "a change is not shown on its own";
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
