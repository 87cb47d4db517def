#include "platform/CEventLoopWait.h"

#include "EventWait.h"
#include "TempDir.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using Kind = CBoundedPathQuery::Kind;

// A timer queued now on the GUI thread (the test's), and whether it fired.
struct QueuedTimer {
    QueuedTimer()
    {
        QTimer::singleShot(0, QCoreApplication::instance(), [fired = fired] { *fired = true; });
    }
    bool Fired() const { return *fired; }
    bool WaitFired() const
    {
        return pollUntil([this] { return Fired(); });
    }
    std::shared_ptr<std::atomic<bool>> fired = std::make_shared<std::atomic<bool>>(false);
};

} // namespace

// Fault guarded: the window's thread waited for a worker asleep: no event,
// timer or signal was served until the worker ended, so work that waits on
// the window (a question, a held disk) never ended.
TEST(CEventLoopWaitTest, TheGuiThreadServesItsEventsUntilTheWorkIsDone)
{
    const QueuedTimer timer;
    CEventLoopWait wait;
    std::thread worker([&timer, done = wait.DoneCall()] {
        timer.WaitFired();
        done();
    });
    EXPECT_TRUE(wait.Wait());
    worker.join();
    EXPECT_TRUE(timer.Fired());
}

TEST(CEventLoopWaitTest, RunGivesTheWorksAnswerOnceItEndsAndServesEventsMeanwhile)
{
    const QueuedTimer timer;
    const int answer = CEventLoopWait::Run<int>([&timer] { return timer.WaitFired() ? 42 : 0; });
    EXPECT_EQ(answer, 42);
}

TEST(CEventLoopWaitTest, AWorkerWaitsWithoutALoopAndADoneCallBeforeTheWaitIsKept)
{
    CEventLoopWait wait;
    wait.DoneCall()();
    EXPECT_TRUE(wait.Wait());
    std::atomic<bool> answered{false};
    std::thread worker([&answered] {
        CEventLoopWait onTheWorker;
        std::thread([done = onTheWorker.DoneCall()] { done(); }).detach();
        answered = onTheWorker.Wait();
    });
    worker.join();
    EXPECT_TRUE(answered);
}

TEST(CEventLoopWaitTest, AWaitNobodyAnswersEndsAtItsDeadline)
{
    CEventLoopWait wait;
    EXPECT_FALSE(wait.Wait(CEventLoopWait::Clock::now() + std::chrono::milliseconds(20)));
    // Answered late: a later wait finds it done.
    wait.DoneCall()();
    EXPECT_TRUE(wait.Wait(CEventLoopWait::Clock::now()));
}

struct EndCase {
    const char* name;
    CEventLoopWait::AtTheEnd atTheEnd;
    bool answered; // what the wait gives when the program ends during it
};

class CEventLoopWaitEndTest : public testing::TestWithParam<EndCase>
{
};

// Fault guarded: a termination signal during the start's wait for its disk
// was heard only once the wait was over, seconds later.
TEST_P(CEventLoopWaitEndTest, TheProgramsEndCutsShortOnlyTheWaitsThatEndWithIt)
{
    CEventLoopWait wait;
    const auto done = wait.DoneCall();
    std::atomic<bool> ended{false};
    QTimer::singleShot(0, QCoreApplication::instance(), [&ended] {
        CEventLoopWait::EndWaits();
        ended = true;
    });
    // A wait that goes on is answered once the end came.
    std::thread worker([&ended, done, atTheEnd = GetParam().atTheEnd] {
        pollUntil([&ended] { return ended.load(); });
        if (atTheEnd == CEventLoopWait::AtTheEnd::GoesOn)
            done();
    });
    EXPECT_EQ(wait.Wait(std::nullopt, GetParam().atTheEnd), GetParam().answered);
    worker.join();
    EXPECT_TRUE(CEventLoopWait::Ending());
    CEventLoopWait later;
    EXPECT_EQ(later.Wait(std::nullopt, CEventLoopWait::AtTheEnd::Ends), false) << "a wait after the end";
}

INSTANTIATE_TEST_SUITE_P(Waits, CEventLoopWaitEndTest,
                         testing::Values(EndCase{"Ends", CEventLoopWait::AtTheEnd::Ends, false},
                                         EndCase{"GoesOn", CEventLoopWait::AtTheEnd::GoesOn, true}),
                         [](const testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

// Fault guarded: a quit of the application during a write's wait ended the
// wait with the write's outcome unknown.
TEST(CEventLoopWaitTest, AQuitDuringAWaitThatGoesOnWaitsForTheWorkAllTheSame)
{
    std::atomic<bool> quit{false};
    QTimer::singleShot(0, QCoreApplication::instance(), [&quit] {
        QCoreApplication::exit(0);
        quit = true;
    });
    const bool answer = CEventLoopWait::Run<bool>([&quit] { return pollUntil([&quit] { return quit.load(); }); });
    EXPECT_TRUE(answer);
}

TEST(CEventLoopWaitTest, KindsOfLooksAtEveryPathAtOnce)
{
    TempDir dir;
    const QString folder = dir.makeDir(QStringLiteral("folder"));
    const QString file = dir.writeFile(QStringLiteral("file.txt"), "x");
    const QString gone = dir.filePath(QStringLiteral("gone"));
    const auto kinds = CEventLoopWait::KindsOf({folder, QString(), file, gone});
    ASSERT_TRUE(kinds.has_value());
    EXPECT_EQ(*kinds, (QList<Kind>{Kind::Folder, Kind::Missing, Kind::Other, Kind::Missing}));
    EXPECT_EQ(CEventLoopWait::KindsOf({}), QList<Kind>());
}
