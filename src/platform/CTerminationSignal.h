#pragma once

#include <QObject>

#include <functional>

// Turns SIGTERM, SIGINT and SIGHUP (a closed terminal, a lost session)
// into a call on the GUI thread; a SIGHUP the program was started to
// ignore (nohup) stays ignored. The signal handler only writes a byte to
// a socket that the event loop watches, so nothing unsafe runs inside it.
class CTerminationSignal
{
public:
    // Installs the handlers (once a process) and makes `onSignal` the
    // reaction, run on the GUI thread for each signal while `parent` lives.
    // False when the socket cannot be made.
    static bool Install(QObject* parent, std::function<void()> onSignal);
};
