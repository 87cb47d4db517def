#include "platform/CDetachedWorkers.h"

#include "BlockingVolumeReader.h"
#include "EventWait.h"
#include "TempDir.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace {

constexpr CVolumeSizes::Sizes kAnswer{7'000'000'000ULL, 3'000'000'000ULL};

// What a task waits on until the test opens it: the disk of a large folder
// on a busy machine, or one that never answers.
class Gate
{
public:
    void open()
    {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // Run by the task: waits for the gate, then says the task has ended.
    void pass()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_open; });
        m_ended = true;
        m_changed.notify_all();
    }
    bool ended() const
    {
        const std::lock_guard lock(m_mutex);
        return m_ended;
    }
    bool waitEnded()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(kEventWaitMs), [this] { return m_ended; });
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    bool m_ended = false;
};

// Starts a task on `path` that waits on the gate.
void startGated(CDetachedWorkers& workers, const QString& path, const std::shared_ptr<Gate>& gate)
{
    workers.Start(path, [gate](const CDetachedWorkers::Poster&, CRunningTasks::Task&) { gate->pass(); });
}

} // namespace

// Fault guarded: the owner's end gave up on its tasks after half a second,
// a listing of a large folder on a busy machine too; a task left running
// into the program's end met the libraries torn down and hung the exit.
TEST(CDetachedWorkersTest, ASlowTaskIsWaitedForWhenItsOwnerGoes)
{
    BlockingVolumeReader volumes(kAnswer);
    volumes.release(); // every volume answers at once
    const TempDir folder;
    const auto gate = std::make_shared<Gate>();
    QObject receiver;
    auto workers = std::make_unique<CDetachedWorkers>(&receiver);
    startGated(*workers, folder.path(), gate);
    // The owner's end, having waited for the task a while, asks whether the
    // task's volume answers: only then does the task go on.
    std::atomic<bool> gone{false};
    std::thread opener([&] {
        pollUntil([&] { return volumes.reads() > 0 || gone; });
        gate->open();
    });
    workers.reset();
    gone = true;
    EXPECT_TRUE(gate->ended()) << "the owner's end did not wait for a slow task";
    opener.join();
    EXPECT_TRUE(gate->waitEnded());
}

struct StuckCase {
    const char* name;
    bool volumeAnswers;
};

class StuckTaskTest : public testing::TestWithParam<StuckCase>
{
};

// A task stuck on a volume that does not answer, or running far longer than
// any task should, does not hold its owner's end: the program still exits.
TEST_P(StuckTaskTest, AStuckTaskIsLeftToItselfWhenItsOwnerGoes)
{
    BlockingVolumeReader volumes(kAnswer);
    if (GetParam().volumeAnswers)
        volumes.release();
    const TempDir folder;
    const auto gate = std::make_shared<Gate>();
    {
        QObject receiver;
        CDetachedWorkers workers(&receiver);
        startGated(workers, folder.path(), gate);
    }
    EXPECT_FALSE(gate->ended());
    gate->open();
    EXPECT_TRUE(gate->waitEnded());
}

INSTANTIATE_TEST_SUITE_P(Stuck, StuckTaskTest,
                         testing::Values(StuckCase{"OnAVolumeThatDoesNotAnswer", false},
                                         StuckCase{"PastTheBoundOnAVolumeThatAnswers", true}),
                         [](const testing::TestParamInfo<StuckCase>& info) { return std::string(info.param.name); });

// Tasks that own all they touch (a dialog's size walk) are left running
// when their owner goes: what they post afterwards reaches nobody.
TEST(CDetachedWorkersTest, LeftTasksGoOnAndTheirPostsReachNobody)
{
    const TempDir folder;
    const auto gate = std::make_shared<Gate>();
    const auto posted = std::make_shared<std::atomic<int>>(0);
    auto receiver = std::make_unique<QObject>();
    auto workers = std::make_unique<CDetachedWorkers>(receiver.get(), CDetachedWorkers::Ending::LeaveTasks);
    workers->Start(folder.path(), [gate, posted](const CDetachedWorkers::Poster& post, CRunningTasks::Task&) {
        gate->pass();
        post([posted] { ++*posted; });
    });
    workers.reset();
    EXPECT_FALSE(gate->ended()) << "the owner's end waited for the task";
    receiver.reset();
    gate->open();
    EXPECT_TRUE(gate->waitEnded());
    QCoreApplication::processEvents();
    EXPECT_EQ(posted->load(), 0);
}
