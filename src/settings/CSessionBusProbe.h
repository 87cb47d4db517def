#pragma once

// The session bus named in the environment, greeted once at start on a
// thread of its own. A bus that takes the connection and does not answer
// within kWaitMs is taken out of this process's environment (named as one
// that refuses at once), so that the toolkit's own users of the bus on the
// GUI thread do not wait on it (its accessibility bridge greets the bus
// with a 25 s timeout). The connection made here stays the run's session
// bus for the keyring's lookups, which wait on it off the GUI thread: a bus
// that was only slow (a loaded machine) still gives them their key, and
// costs no more than the toolkit's use of the bus for this run.
class CSessionBusProbe
{
public:
    // A healthy bus greets back in a few milliseconds; every start with a
    // silent one waits this long before its window is made.
    static constexpr int kWaitMs = 80;
    // Before the application object exists, before any other thread
    // runs. True when the bus answered, refused at once or none is named.
    static bool Check();
    // Whether Check found a bus that did not answer.
    static bool WasSilent();
    // Whether the session bus has answered by now (it may have, late,
    // after Check gave up on it).
    static bool HasAnswered();
};
