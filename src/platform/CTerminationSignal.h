#pragma once

#include "platform/ForcedEndBounds.h"

#include <QObject>

#include <functional>

// Turns SIGTERM, SIGINT and SIGHUP (a closed terminal, a lost session)
// into a call on the GUI thread; a SIGHUP the program was started to
// ignore (nohup) stays ignored.
//
// Started from main() before any other thread, every thread of the program
// blocks the signals and one thread of its own takes them: a thread held in
// the kernel (a read on a mount whose server went away, the GUI thread
// included) never swallows one. That thread only marks the signal, writes
// a byte to a socket that the event loop watches and wakes the watchdog; a
// byte that reaches the socket any other way is read and passed over.
// Without Start() a signal handler does the same in whichever thread the
// signal reaches.
//
// A program that has not ended a while after the signal (a thread that sits
// in the kernel on a dead mount, a GUI thread held up) is ended by a
// watchdog thread: kGraceMs after the signal, as soon as the program uses
// next to no processor time (it waits, and nothing it waits for is
// working), or kLastChanceMs after it in any case, the temporary files
// being written are removed (CUnfinishedWrites), `lastSave` runs and the
// stand-in config folder goes (CProfileStore), each for a bounded time;
// then the process ends at once with `exitCode`, whatever its threads wait
// on.
class CTerminationSignal
{
public:
    struct ForcedEnd {
        int exitCode = 0;
        std::function<void()> lastSave;
        int saveBoundMs = 0; // at most ForcedEndBounds::kLastSaveMs
    };

    static constexpr int kGraceMs = ForcedEndBounds::kGraceMs;
    static constexpr int kLastChanceMs = ForcedEndBounds::kLastChanceMs;

    // From main(), before any thread is made (Qt's, a library's): blocks the
    // signals in the calling thread, and so in every thread made from it,
    // starts the thread that takes them and the watchdog, whose forced end
    // ends with `exitCode` until SetForcedEnd() says more. A signal that
    // comes before Install() is kept for it. False when a thread cannot be
    // made: then the signal handler takes the signals.
    static bool Start(int exitCode);
    // Installs the handlers (once a process) and makes `onSignal` the
    // reaction, run on the GUI thread for each signal while `parent` lives.
    // False when the socket cannot be made.
    static bool Install(QObject* parent, std::function<void()> onSignal);
    // Starts the watchdog (once a process) and makes `forcedEnd` what it
    // does; without it or Start() a signal only calls `onSignal`.
    static void SetForcedEnd(ForcedEnd forcedEnd);
    // The ordinary end is about to take the program's statics apart, which
    // the forced end uses: from now on there is none. When it has already
    // begun, it ends the process: this does not return.
    static void Disarm();
};
