#pragma once

class CCreatingDestinationPDFFileDlg;

// The exit status of a list-mode run, which velmora-list passes on to the
// file manager or script that started it. The manual lists them; a new
// status takes a number of its own, so a script's checks keep their sense.
class CListBuildExitStatus
{
public:
    static constexpr int kAllBuilt = 0; // every source of the list was built
    // Nothing was built: the list could not be written, read or used, or
    // the build's checks refused it (a message says why).
    static constexpr int kNothingBuilt = 1;
    static constexpr int kUsage = 2; // velmora-list was called wrongly
    // The build ran, but not every source was built: one failed, was
    // skipped or left out, a page could not be placed, or the build
    // stopped on an error.
    static constexpr int kNotAllBuilt = 3;
    static constexpr int kCancelled = 4; // Cancel, or SIGTERM, SIGINT, SIGHUP
    // velmora-list: the program ended by a signal it does not handle; the
    // status is this plus the signal's number, as a shell gives it.
    static constexpr int kKilledBase = 128;

    // How a build ended, as the job tells it.
    struct Outcome {
        bool started = false; // the checks passed and the worker ran
        bool cancelled = false;
        bool stoppedOnError = false;
        bool allBuilt = false; // every source of the list built, whole
    };

    // What the job says of its end; `started`: its checks passed.
    static Outcome OutcomeOf(const CCreatingDestinationPDFFileDlg& job, bool started);
    static int From(const Outcome& outcome);
};
