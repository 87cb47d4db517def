#pragma once

#include <QByteArray>

#include <functional>

// The session bus named in the environment, greeted once at start on a
// thread of its own. A bus that takes the connection and does not answer
// within kWaitMs is taken out of this process's environment (named as one
// that refuses at once), so that nothing here waits on it: the toolkit's
// own users of the bus on the GUI thread (its accessibility bridge greets
// the bus with a 25 s timeout, and GLib's users wait on a session bus
// connection for as long as it takes). The keyring lookups connect to the
// bus named at start themselves: a bus that was only slow (a loaded
// machine) and has greeted back since serves them for the rest of the run.
class CSessionBusProbe
{
public:
    // A healthy bus greets back in a few milliseconds; a start with a
    // silent one waits this long before its window is made.
    static constexpr int kWaitMs = 100;
    // Before the application object exists. True when the bus answered,
    // refused at once or none is named.
    static bool Check();
    // Whether Check found a bus that did not answer, and it has not
    // answered since.
    static bool WasSilent();
    // For a caller that may wait (a job's thread): whether a bus Check
    // found silent has answered by `waitMs` after the start, asking
    // `cancelled` every 20 ms. At once when Check did not find it silent.
    static bool AnsweredLate(int waitMs, const std::function<bool()>& cancelled);
    // The session bus the keyring is asked on: the one named at start
    // when Check ran (also one that was slow to greet back), else the one
    // the environment names now. Empty when none is named.
    static QByteArray KeyringBusAddress();
};
