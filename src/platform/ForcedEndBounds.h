#pragma once

// How long a program told to end (SIGTERM, SIGINT, SIGHUP) may take before
// its watchdog ends it whatever its threads wait on (CTerminationSignal),
// and so how long velmora-list waits for it. Plain constants: velmora-list
// links no Qt.
namespace ForcedEndBounds {

// The ordinary end's time: after it, the watchdog ends a program that
// waits on something that does not work.
inline constexpr int kGraceMs = 5000;
// After it, the watchdog ends the program in any case.
inline constexpr int kLastChanceMs = 30000;
// Removing the temporary files still being written (a disk may be slow).
inline constexpr int kRemoveTemporaryMs = 2000;
// The last save the forced end makes, at most.
inline constexpr int kLastSaveMs = 12000;
// Removing the stand-in config folder (CProfileStore), after the last save.
inline constexpr int kRemoveStandInMs = 2000;
// From the signal to the end of the process, at the latest.
inline constexpr int kWholeMs = kLastChanceMs + kRemoveTemporaryMs + kLastSaveMs + kRemoveStandInMs;

} // namespace ForcedEndBounds
