#include "platform/CPlaceGates.h"

#include "BlockingVolumeReader.h"
#include "EventWait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// The answers a test's looks got, waited for by the test.
class Answers
{
public:
    CPlaceGates::Answer record()
    {
        return [this](bool answered) {
            const std::lock_guard lock(m_mutex);
            ++(answered ? m_done : m_refused);
            m_changed.notify_all();
        };
    }
    bool waitFor(int done, int refused)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(kEventWaitMs),
                                  [&] { return m_done == done && m_refused == refused; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_done = 0;
    int m_refused = 0;
};

// A look held until the test lets it go: a request its disk never answers.
struct Hold {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;

    void wait()
    {
        std::unique_lock lock(mutex);
        entered = true;
        changed.notify_all();
        changed.wait(lock, [this] { return released; });
    }
    void release()
    {
        const std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
};

constexpr CVolumeSizes::Sizes kAnswer{7'000'000'000ULL, 3'000'000'000ULL};

} // namespace

// Fault guarded: a look that had been in the kernel for the bound made its
// place silent, though each of its requests was answered: a long listing or
// a slow disk was called dead.
TEST(CPlaceGatesTest, ALongLookThatKeepsGettingAnswersIsWaitedFor)
{
    const QString place = QStringLiteral("/velmora-test/slow");
    CPlaceGates& gates = CPlaceGates::Instance();
    Answers answers;
    std::atomic<bool> silentMeanwhile{false};
    gates.Submit(
        place,
        [&] {
            // Twice the bound, with an answer from the disk every 200 ms.
            const auto end = CPlaceGates::Clock::now() + 2 * CPlaceGates::kAnswerBound;
            while (CPlaceGates::Clock::now() < end) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                CPlaceGates::Beat();
                if (gates.IsSilent(place))
                    silentMeanwhile = true;
            }
        },
        answers.record());
    // A look sent meanwhile waits its turn and is served.
    gates.Submit(
        place, [] {}, answers.record());
    ASSERT_TRUE(answers.waitFor(2, 0));
    EXPECT_FALSE(silentMeanwhile);
    EXPECT_FALSE(gates.IsSilent(place));
}

// Fault guarded: each look at a dead disk started a thread of its own that
// stayed in the kernel; the silent place now answers at once, holds at most
// its bound of threads, and answers again when its disk does.
TEST(CPlaceGatesTest, ASilentPlaceHoldsBoundedThreadsAndAnswersAgain)
{
    const QString place = QStringLiteral("/velmora-test/dead");
    const QString beside = QStringLiteral("/velmora-test/beside");
    BlockingVolumeReader volume(kAnswer); // the stand-in's question waits too
    CPlaceGates& gates = CPlaceGates::Instance();
    const auto hold = std::make_shared<Hold>();
    Answers stuck;
    gates.Submit(
        place, [hold] { hold->wait(); }, stuck.record());
    ASSERT_TRUE(stuck.waitFor(0, 1)) << "the stuck look was never answered";
    EXPECT_TRUE(gates.IsSilent(place));

    Answers later;
    constexpr int kLooks = 200;
    for (int i = 0; i < kLooks; ++i)
        gates.Submit(
            place, [] { ADD_FAILURE() << "a look ran on a silent place"; }, later.record());
    ASSERT_TRUE(later.waitFor(0, kLooks));
    EXPECT_LE(gates.ThreadsOf(place), CPlaceGates::kThreadsPerPlace);

    // Another place is served meanwhile.
    Answers other;
    gates.Submit(
        beside, [] {}, other.record());
    ASSERT_TRUE(other.waitFor(1, 0));

    // Whoever waits for it to answer again is told once, when it does; a
    // place that answers tells at once.
    const auto toldAgain = std::make_shared<std::atomic<int>>(0);
    gates.WhenAnswering(place, [toldAgain] { ++*toldAgain; });
    bool toldAtOnce = false;
    gates.WhenAnswering(beside, [&] { toldAtOnce = true; });
    EXPECT_TRUE(toldAtOnce);
    EXPECT_EQ(*toldAgain, 0);

    hold->release();
    volume.release();
    ASSERT_TRUE(pollUntil([&] { return *toldAgain > 0; })) << "the silent place never told it answers again";
    EXPECT_FALSE(gates.IsSilent(place));
    Answers again;
    gates.Submit(
        place, [] {}, again.record());
    ASSERT_TRUE(again.waitFor(1, 0));
    EXPECT_LE(gates.ThreadsOf(place), CPlaceGates::kThreadsPerPlace);
    // Both the stuck look and the stand-in came back: still told once.
    ASSERT_TRUE(pollUntil([&] { return gates.ThreadsOf(place) <= 1; }));
    EXPECT_EQ(*toldAgain, 1);
}
