#pragma once

// The session bus named in the environment, greeted once at start on a
// thread of its own. A bus that takes the connection and does not answer
// within kWaitMs is taken out of this process's environment (named as one
// that refuses at once), so that nothing here waits on it: not the keyring
// lookup, and not the toolkit's own users of the bus on the GUI thread
// (its accessibility bridge greets the bus with a 25 s timeout).
class CSessionBusProbe
{
public:
    static constexpr int kWaitMs = 250;
    // Before the application object exists. True when the bus answered,
    // refused at once or none is named.
    static bool Check();
    // Whether Check found a bus that did not answer.
    static bool WasSilent();
};
