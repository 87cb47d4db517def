#pragma once

#include <QObject>

#include <functional>

// Turns SIGTERM, SIGINT and SIGHUP (a closed terminal, a lost session)
// into a call on the GUI thread; a SIGHUP the program was started to
// ignore (nohup) stays ignored. The signal handler only marks the signal
// and writes a byte to a socket that the event loop watches, so nothing
// unsafe runs inside it; a byte that reaches the socket any other way is
// read and passed over.
//
// With a forced end set, a program that has not ended a while after the
// signal (a worker thread that sits in the kernel on a dead mount, a GUI
// thread held up) is ended by a watchdog thread: kGraceMs after the signal,
// as soon as the program uses next to no processor time (it waits, and
// nothing it waits for is working), or kLastChanceMs after it in any case,
// `lastSave` runs on a thread of its own for at most `saveBoundMs`; then
// the process ends at once with `exitCode`, whatever its threads wait on.
class CTerminationSignal
{
public:
    struct ForcedEnd {
        int exitCode = 0;
        std::function<void()> lastSave;
        int saveBoundMs = 0;
    };

    static constexpr int kGraceMs = 5000;
    static constexpr int kLastChanceMs = 30000;

    // Installs the handlers (once a process) and makes `onSignal` the
    // reaction, run on the GUI thread for each signal while `parent` lives.
    // False when the socket cannot be made.
    static bool Install(QObject* parent, std::function<void()> onSignal);
    // Starts the watchdog (once a process) and makes `forcedEnd` what it
    // does; without it a signal only calls `onSignal`.
    static void SetForcedEnd(ForcedEnd forcedEnd);
};
