#pragma once

#include <chrono>
#include <functional>
#include <thread>

// How long a test waits for an event before it takes the wait for a hang.
// Every wait returns as soon as its event comes, so only a hang reaches the
// bound: it lies far beyond what a machine kept busy by other builds needs.
inline constexpr int kEventWaitMs = 60000;

// How long a test lets a program it started run before it takes it for
// hung: a sanitized program takes half a minute just to start, and as long
// again to end, on a machine busy with twice as many processes as cores.
inline constexpr int kProgramHangMs = 300000;

// How long a test lets a large piece of work run (thousands of files listed,
// each row checked by the model testers, under the sanitizers) before it
// takes it for hung: on a machine busy with twice as many processes as
// cores it took over a minute.
inline constexpr int kLargeWorkHangMs = 300000;

// Looks at `done` every few milliseconds on the calling thread (any thread;
// no event loop runs) until it holds, or timeoutMs pass (a hang); says
// whether it held.
inline bool pollUntil(const std::function<bool()>& done, int timeoutMs = kEventWaitMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}
