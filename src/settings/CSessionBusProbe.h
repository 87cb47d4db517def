#pragma once

// The session bus named in the environment, greeted once at start on a
// thread of its own. A bus that takes the connection and does not answer
// within kWaitMs is taken out of this process's environment (named as one
// that refuses at once), so that nothing here waits on it: not the keyring
// lookup, and not the toolkit's own users of the bus on the GUI thread
// (its accessibility bridge greets the bus with a 25 s timeout, and GLib's
// users wait on a session bus connection for as long as it takes). A bus
// that was only slow (a loaded machine) is then left alone for the run:
// stored passwords whose key is in the keyring stay as they are stored.
class CSessionBusProbe
{
public:
    // A healthy bus greets back in a few milliseconds; a start with a
    // silent one waits this long before its window is made.
    static constexpr int kWaitMs = 100;
    // Before the application object exists. True when the bus answered,
    // refused at once or none is named.
    static bool Check();
    // Whether Check found a bus that did not answer.
    static bool WasSilent();
};
