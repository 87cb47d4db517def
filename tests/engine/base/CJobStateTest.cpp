/*
 * Checks that a job's state check blocks a worker thread while paused and lets it go on a change
 * of state.
 */
#include "engine/base/CJobState.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

TEST(CJobStateTest, CheckHoldsWhilePausedAndReturnsTheReleasingState)
{
    for (int release : {BuildRunning, BuildCancelled}) {
        CJobState state;
        EXPECT_EQ(state.Check(), BuildRunning) << "a running job passes at once";
        state.Set(BuildPaused);
        int seen = 0;
        std::thread worker([&] { seen = state.Check(); });
        // Waits until the worker is really held; released earlier, Check could pass without ever
        // having blocked.
        while (!state.IsHeld())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(seen, 0);
        state.Set(release);
        // Joining first makes the worker's result ready to read.
        worker.join();
        EXPECT_EQ(seen, release);
        EXPECT_FALSE(state.IsHeld());
    }
}

TEST(CJobStateTest, ContinueAfterCancelLetsTheJobGoOn)
{
    CJobState state;
    state.Set(BuildCancelled);
    // Cancelling is not final: a later running state replaces it.
    state.Set(BuildRunning);
    EXPECT_EQ(state.Check(), BuildRunning);
}
