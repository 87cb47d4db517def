#pragma once

// Where the program's start goes: with VELMORA_START_TIMES set in the
// environment, each Mark() prints one line to standard error, the
// milliseconds since the process started (as the kernel counts, to its
// clock tick) and since main() began (QElapsedTimer), then the stage.
// Off by default; a mark costs one flag test then.
class CStartTimes
{
public:
    // The first mark starts the clock: call it first thing in main().
    static void Mark(const char* stage);
    static bool IsOn();
};
