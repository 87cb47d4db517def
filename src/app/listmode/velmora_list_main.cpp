// velmora-list: what the file-manager menus run. It writes the selected
// files into a list file, starts the program on it, waits, removes the
// list file and ends with the program's exit code (CListBuildExitStatus).
// SIGHUP, SIGINT and SIGTERM (a closed terminal, Ctrl+C) are passed on to
// the program, which ends its build; the list file goes all the same. A
// program that has not ended when its own forced end should have ended it
// is left, and the run ends as cancelled.
//
//   velmora-list one-to-one|all-to-one [--] FILE...
//   velmora-list settings
//
// The names are taken from the command line as its bytes and written as
// they are. It links no Qt: it starts before every build from the file
// manager, and loading Qt's libraries would cost more than all it does.

#include "app/listmode/CListBuildExitStatus.h"
#include "app/listmode/CShellInvokeListWriter.h"
#include "platform/ForcedEndBounds.h"
#include "platform/StandardDescriptors.h"

#include <csignal>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace {

// Waited beyond the program's forced end: a busy machine.
constexpr int kForcedEndMarginMs = 10000;

int usage()
{
    std::fputs("usage: velmora-list one-to-one|all-to-one [--] FILE...\n       velmora-list settings\n", stderr);
    return CListBuildExitStatus::kUsage;
}

// The program beside this one (links resolved, as the system ran it);
// empty with `reason` when this one's place cannot be read. The working
// folder and the search path are never looked in: the folder of the
// selected files is the user's data, and may hold anything.
std::string programPath(std::string& reason)
{
    std::string self(PATH_MAX, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size());
    const int error = errno;
    if (length <= 0 || std::size_t(length) >= self.size()) {
        reason = std::string("its own place cannot be read from /proc/self/exe: ")
                 + (length < 0 ? std::strerror(error) : "the link is empty or too long");
        return {};
    }
    self.resize(std::size_t(length));
    if (!self.starts_with('/')) {
        reason = "its own place, as /proc/self/exe gives it, is no full path: " + self;
        return {};
    }
    return self.substr(0, self.rfind('/')) + "/velmora";
}

// The signals taken, by sigtimedwait rather than by a handler, so that
// none comes between a look and a wait: SIGINT, SIGTERM, SIGHUP (only when
// this one was not started to ignore it, nohup, which the program
// inherits) and SIGCHLD, which tells of the program's end.
sigset_t g_taken;
// The mask this one was started with, which the program gets.
sigset_t g_startMask;

bool isEndSignal(int signal)
{
    return signal == SIGHUP || signal == SIGINT || signal == SIGTERM;
}

// Before anything else, so that a signal from then on is kept for the wait.
void takeEndSignals()
{
    sigemptyset(&g_taken);
    sigaddset(&g_taken, SIGINT);
    sigaddset(&g_taken, SIGTERM);
    sigaddset(&g_taken, SIGCHLD);
    struct sigaction hangUp = {};
    if (::sigaction(SIGHUP, nullptr, &hangUp) == 0 && hangUp.sa_handler != SIG_IGN)
        sigaddset(&g_taken, SIGHUP);
    // A SIGCHLD ignored by whoever started this one would reap the program
    // unseen, and its code with it.
    struct sigaction childEnded = {};
    childEnded.sa_handler = SIG_DFL;
    sigemptyset(&childEnded.sa_mask);
    ::sigaction(SIGCHLD, &childEnded, nullptr);
    ::sigprocmask(SIG_BLOCK, &g_taken, &g_startMask);
}

// The next signal taken within `timeout` (none: without a bound); 0 when
// none came.
int nextSignal(const timespec* timeout)
{
    for (;;) {
        const int signal = timeout ? ::sigtimedwait(&g_taken, nullptr, timeout) : ::sigwaitinfo(&g_taken, nullptr);
        if (signal > 0)
            return signal;
        if (errno != EINTR)
            return 0;
    }
}

// An end signal that came and was not taken yet; 0 when none.
int pendingEndSignal()
{
    constexpr timespec kNow{};
    for (int signal = nextSignal(&kNow); signal != 0; signal = nextSignal(&kNow))
        if (isEndSignal(signal))
            return signal;
    return 0;
}

// How the program ended, as its exit status says. Ended by a termination
// signal (one that came before it could take it, in its first instants),
// it was told to end: a cancelled build.
int statusOf(int status)
{
    if (WIFSIGNALED(status))
        return isEndSignal(WTERMSIG(status)) ? CListBuildExitStatus::kCancelled
                                             : CListBuildExitStatus::kKilledBase + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : CListBuildExitStatus::kNothingBuilt;
}

// Waits for the program, passing each end signal on. Told to end, it
// waits no longer than the program's own forced end takes, and a margin:
// a program held in the kernel by a disk that does not answer cannot be
// reaped. Then it is killed and left, and the build counts as cancelled.
int waitFor(pid_t child)
{
    using Clock = std::chrono::steady_clock;
    constexpr auto kBound = std::chrono::milliseconds(ForcedEndBounds::kWholeMs + kForcedEndMarginMs);
    std::optional<Clock::time_point> deadline;
    for (;;) {
        int status = 0;
        const pid_t ended = ::waitpid(child, &status, WNOHANG);
        if (ended == child)
            return statusOf(status);
        if (ended < 0 && errno != EINTR)
            return CListBuildExitStatus::kNothingBuilt;
        timespec left{};
        if (deadline) {
            const auto remaining = std::chrono::duration_cast<std::chrono::nanoseconds>(*deadline - Clock::now());
            if (remaining.count() <= 0) {
                std::fprintf(stderr,
                             "velmora-list: the program has not ended a minute after it was told to: it is killed\n");
                ::kill(child, SIGKILL);
                return CListBuildExitStatus::kCancelled;
            }
            left.tv_sec = time_t(remaining.count() / 1000000000);
            left.tv_nsec = long(remaining.count() % 1000000000);
        }
        const int signal = nextSignal(deadline ? &left : nullptr);
        if (isEndSignal(signal)) {
            ::kill(child, signal);
            if (!deadline)
                deadline = Clock::now() + kBound;
        }
    }
}

int runProgram(const std::vector<std::string>& arguments)
{
    std::string reason;
    const std::string path = programPath(reason);
    if (path.empty()) {
        std::fprintf(stderr, "velmora-list: cannot start the program: %s\n", reason.c_str());
        return CListBuildExitStatus::kNothingBuilt;
    }
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const int signal = pendingEndSignal();
    if (signal != 0)
        return CListBuildExitStatus::kCancelled; // told to end before the program began
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    posix_spawnattr_setsigmask(&attributes, &g_startMask);
    pid_t child = 0;
    const int error = ::posix_spawn(&child, path.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        std::fprintf(stderr, "velmora-list: cannot start %s: %s\n", path.c_str(), std::strerror(error));
        return CListBuildExitStatus::kNothingBuilt;
    }
    return waitFor(child);
}

// The working folder into `folder`; false, with the reason there, when it
// cannot be read (it was removed, or a folder above it may not be read).
bool workingFolder(std::string& folder)
{
    const std::unique_ptr<char, decltype(&std::free)> here(::getcwd(nullptr, 0), &std::free);
    // A folder out of reach (another root) is given as "(unreachable)/...".
    if (here && here.get()[0] == '/') {
        folder = here.get();
        return true;
    }
    folder = here ? std::string("it lies out of reach") : std::string(std::strerror(errno));
    return false;
}

// Where the list file goes: the user's runtime folder when it is one only
// the user can enter, else the temporary folder.
std::string listFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat status {
    };
    if (runtime && runtime[0] == '/' && ::stat(runtime, &status) == 0 && S_ISDIR(status.st_mode)
        && status.st_uid == ::getuid() && (status.st_mode & 077) == 0)
        return runtime;
    const char* temporary = std::getenv("TMPDIR");
    return temporary && temporary[0] ? std::string(temporary) : std::string("/tmp");
}

int buildFromList(CShellInvokeListWriter::Mode mode, const std::vector<std::string>& names)
{
    std::vector<std::string> paths;
    paths.reserve(names.size());
    std::string here;
    for (const std::string& name : names) {
        if (name.starts_with('/')) {
            paths.push_back(name);
            continue;
        }
        if (here.empty() && !workingFolder(here)) {
            std::fprintf(stderr,
                         "velmora-list: the current folder cannot be read (%s), so \"%s\" cannot be found: give "
                         "the files with their full paths\n",
                         here.c_str(), name.c_str());
            return CListBuildExitStatus::kNothingBuilt;
        }
        std::string path = here;
        path += '/';
        path += name;
        paths.push_back(std::move(path));
    }
    const std::string contents = CShellInvokeListWriter::Compose(mode, paths);

    const std::string folder = listFolder();
    std::string error;
    const std::string listFile = CShellInvokeListWriter::WriteTemporary(folder, contents, error);
    if (listFile.empty()) {
        std::fprintf(stderr, "velmora-list: cannot write the list file in %s: %s\n", folder.c_str(), error.c_str());
        return CListBuildExitStatus::kNothingBuilt;
    }
    const char* modeSwitch = mode == CShellInvokeListWriter::Mode::AllToOne ? "VelmoraExt_ShlInvoke_FileList_AllToOne"
                                                                            : "VelmoraExt_ShlInvoke_FileList_OneToOne";
    const int code = runProgram({modeSwitch, listFile});
    ::unlink(listFile.c_str());
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    // A signal from the first instant on is passed to the program, or ends
    // the run as cancelled.
    takeEndSignals();
    // Before the list file or the program takes one of the numbers.
    if (!OpenStandardDescriptors())
        return CListBuildExitStatus::kNothingBuilt;
    std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    if (arguments.empty())
        return usage();
    const std::string mode = arguments.front();
    arguments.erase(arguments.begin());
    if (mode == "settings")
        return runProgram({"VelmoraExt_ShlInvoke_PDFSettings"});
    if (!arguments.empty() && arguments.front() == "--")
        arguments.erase(arguments.begin());
    if (arguments.empty())
        return usage();
    if (mode == "one-to-one")
        return buildFromList(CShellInvokeListWriter::Mode::OneToOne, arguments);
    if (mode == "all-to-one")
        return buildFromList(CShellInvokeListWriter::Mode::AllToOne, arguments);
    return usage();
}
