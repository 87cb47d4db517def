#pragma once

#include <QByteArray>

#include <functional>

// A check that the window's thread never waits on a worker that looks at a
// user's path. Each blocking form of the door (CBoundedPathQuery::Look and
// the calls on it, CBoundedCall's waits, CEventLoopWait::Wait) notes its
// call here. With the environment variable kCheckVariable set, a call on
// the application's thread while its event loop runs, outside a wait
// marked as meant, writes one line beginning with kReportLine to standard
// error, followed by the caller's stack (one frame a line, as the C
// library names them: the program's own as "file(+offset)"). Without it,
// the check is one test of a flag read once.
namespace WindowThreadWaits {

inline constexpr char kCheckVariable[] = "VELMORA_WINDOW_WAIT_CHECK";
inline constexpr char kReportLine[] = "velmora: the window's thread waits on a worker:";

// Called by a blocking form, named by `form`, as it begins to wait.
void Note(const char* form);

// Tests: turns the check on or off for the rest of the run, whatever the
// environment says; while `watch` is set it hears each report too, and
// what was reported before the watch was set is reported again.
void SetCheckForTesting(bool on);
void SetReportWatchForTesting(std::function<void(const QByteArray& report)> watch);

// A wait of the window's thread marked as meant, for as long as it lives:
// a blocking form called from the same event loop level is not reported.
// What runs in a loop the wait serves (a deeper level) still is. `reason`,
// one line, says why the wait is there.
class Excuse
{
public:
    explicit Excuse(const char* reason);
    ~Excuse();
    Excuse(const Excuse&) = delete;
    Excuse& operator=(const Excuse&) = delete;

private:
    int m_previous;
};

} // namespace WindowThreadWaits

// A wait of the window's thread that is part of the design (the start
// folder's look before the window shows, the close's waits that serve the
// loop).
class DeliberateWindowWait : public WindowThreadWaits::Excuse
{
public:
    using Excuse::Excuse;
};

// A wait of the window's thread that is known, and being moved off it.
class KnownWindowWait : public WindowThreadWaits::Excuse
{
public:
    using Excuse::Excuse;
};
