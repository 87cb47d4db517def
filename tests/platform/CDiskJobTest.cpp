// A disk job whose first step the test holds, as a disk that stops
// answering holds it, and lets go once it has seen the job end. What a
// cancelled job says of the step it leaves depends on whether the step
// could still change the disk; the disk stays counted as held until the
// step comes back.

#include "platform/CDiskJobOf.h"

#include "EventWait.h"
#include "platform/CBoundedPathQuery.h"
#include "platform/CHeldWritePlaces.h"
#include "TempDir.h"

#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <ostream>
#include <utility>

namespace {

using Ending = CDiskJob::Ending;

struct TestOutcome : CDiskJob::Outcome {
    void Merge(TestOutcome&& step) { CDiskJob::Outcome::Merge(step); }
};

class TestJob : public CDiskJobOf<TestOutcome>
{
public:
    TestJob(const QString& where, std::vector<Step> steps)
        : CDiskJobOf(where, std::move(steps), {QStringLiteral("no answer"), QStringLiteral("no thread")})
    {
    }
};

// The held step: it waits until the test lets it go.
struct HeldStep {
    std::mutex mutex;
    std::condition_variable let;
    bool letGo = false;
    std::atomic<bool> reached{false};
    std::atomic<bool> returned{false};
    std::atomic<int> mayChangeAfter{-1}; // what the gate said once let go
    std::atomic<int> laterSteps{0};

    void hold()
    {
        reached = true;
        std::unique_lock lock(mutex);
        let.wait(lock, [this] { return letGo; });
    }
    void release()
    {
        const std::lock_guard lock(mutex);
        letGo = true;
        let.notify_all();
    }
};

struct Case {
    const char* name;
    bool changesAtOnce;
    bool passesTheGateFirst;
    Ending left;
};

void PrintTo(const Case& test, std::ostream* out)
{
    *out << test.name;
}

const Case kCases[] = {
    {"ChangesOnceBegun", true, false, Ending::LeftToTheDisk},
    {"HeldBeforeItsChange", false, false, Ending::Cancelled},
    {"HeldAfterPassingTheGate", false, true, Ending::LeftToTheDisk},
};

class LeftStepTest : public testing::TestWithParam<Case>
{
protected:
    std::vector<TestJob::Step> steps(const std::shared_ptr<HeldStep>& held) const
    {
        const Case test = GetParam();
        std::vector<TestJob::Step> made;
        made.push_back({paths[0],
                        [held, test](TestOutcome&, CDiskJob::Gate& gate) {
                            if (test.passesTheGateFirst)
                                gate.MayChange();
                            held->hold();
                            if (!test.changesAtOnce && !test.passesTheGateFirst)
                                held->mayChangeAfter = gate.MayChange() ? 1 : 0;
                            held->returned = true;
                        },
                        test.changesAtOnce});
        for (const QString& path : paths.mid(1))
            made.push_back({path, [held](TestOutcome&, CDiskJob::Gate&) { ++held->laterSteps; }, true});
        return made;
    }

    TempDir folder;
    const QStringList paths{folder.filePath(QStringLiteral("a")), folder.filePath(QStringLiteral("b")),
                            folder.filePath(QStringLiteral("c"))};
};

// Fault guarded: a cancelled job said the held step might still be done
// when it could no longer change anything (or the other way round), and a
// second job was started on a disk that still held the first.
TEST_P(LeftStepTest, CancelLeavesTheHeldStepAndSaysWhetherItMayYetBeDone)
{
    const auto held = std::make_shared<HeldStep>();
    TestJob job(folder.path(), steps(held));
    job.Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return held->reached.load(); }, kEventWaitMs));
    job.Cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return job.Ended(); }, kEventWaitMs)) << "Cancel did not end the job";
    EXPECT_EQ(job.GetOutcome().ending, GetParam().left);
    EXPECT_EQ(job.GetOutcome().HeldPath, paths[0]);
    EXPECT_EQ(job.GetOutcome().NotBegun, paths.mid(1));
    EXPECT_EQ(job.GetOutcome().Reason, QStringLiteral("no answer"));

    const QString place = CBoundedPathQuery::PlaceOf(folder.path());
    EXPECT_TRUE(CHeldWritePlaces::Instance().Holds(place));
    TestJob next(folder.path(), {{paths[1], [held](TestOutcome&, CDiskJob::Gate&) { ++held->laterSteps; }}});
    next.Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return next.Ended(); }, kEventWaitMs));
    EXPECT_EQ(next.GetOutcome().ending, Ending::NotDone);
    EXPECT_EQ(next.GetOutcome().Reason, QStringLiteral("no answer"));
    EXPECT_EQ(next.GetOutcome().NotBegun, paths.mid(1, 1));

    held->release();
    ASSERT_TRUE(pollUntil([&] { return held->returned && !CHeldWritePlaces::Instance().Holds(place); }));
    EXPECT_EQ(held->laterSteps, 0);
    if (!GetParam().changesAtOnce && !GetParam().passesTheGateFirst) {
        EXPECT_EQ(held->mayChangeAfter, 0) << "the gate let a cancelled step make its change";
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, LeftStepTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
