#pragma once

#include <functional>

// The system bus for the whole run, greeted once on a thread of its own
// (CBusGreeting) before Qt is let to connect to it. Qt connects every bus
// of the process on one shared thread and waits there for as long as the
// bus takes (25 s for one that never answers), holding up every other
// user of a bus meanwhile, and the end of the run waits for that thread.
// A bus that has not answered counts as absent, as one that is not there;
// one that answers late serves from then on.
class CSystemBus
{
public:
    // How long a caller that needs the bus waits for its greeting.
    static constexpr int kWaitMs = 3000;

    // Starts the greeting (once per run) and returns at once. Any thread.
    static void Greet();
    // Whether the bus has answered by `waitMs` from now, asking
    // `cancelled` every 20 ms. Starts the greeting. It may wait: a job's
    // thread, never the GUI thread.
    static bool Answered(int waitMs, const std::function<bool()>& cancelled = {});
    // Runs `call` on a thread of its own once the bus has answered (at once
    // when it has); never when it is absent. Starts the greeting. Any thread.
    static void WhenAnswered(std::function<void()> call);
};
