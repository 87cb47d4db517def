#pragma once

// How long a test waits for an event before it takes the wait for a hang.
// Every wait returns as soon as its event comes, so only a hang reaches the
// bound: it lies far beyond what a machine kept busy by other builds needs.
inline constexpr int kEventWaitMs = 60000;
