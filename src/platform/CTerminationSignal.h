#pragma once

#include <QObject>

#include <functional>

// Turns SIGTERM and SIGINT into a call on the GUI thread. The signal
// handler only writes a byte to a socket that the event loop watches, so
// nothing unsafe runs inside the handler.
class CTerminationSignal
{
public:
    // Installs the handlers (once a process) and makes `onSignal` the
    // reaction, run on the GUI thread for each signal while `parent` lives.
    // False when the socket cannot be made.
    static bool Install(QObject* parent, std::function<void()> onSignal);
};
