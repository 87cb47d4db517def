// velmora-list: what the file-manager menus run. It writes the selected
// files into a list file, starts the program on it, waits, removes the
// list file and ends with the program's exit code (CListBuildExitStatus).
// SIGHUP, SIGINT and SIGTERM (a closed terminal, Ctrl+C) are passed on to
// the program, which ends its build; the list file goes all the same.
//
//   velmora-list one-to-one|all-to-one [--] FILE...
//   velmora-list settings
//
// The names are taken from the command line as its bytes and written as
// they are. It links no Qt: it starts before every build from the file
// manager, and loading Qt's libraries would cost more than all it does.

#include "app/listmode/CListBuildExitStatus.h"
#include "app/listmode/CShellInvokeListWriter.h"
#include "platform/StandardDescriptors.h"

#include <csignal>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace {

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

// The program started, or 0; and a signal that came for it.
volatile sig_atomic_t g_child = 0;
volatile sig_atomic_t g_signal = 0;

void passSignalOn(int signal)
{
    g_signal = signal;
    if (g_child > 0)
        ::kill(pid_t(g_child), signal);
}

// SIGHUP stays ignored when this one was started to ignore it (nohup):
// the program inherits that.
void catchEndSignals()
{
    struct sigaction action = {};
    action.sa_handler = passSignalOn;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGHUP, SIGINT, SIGTERM}) {
        struct sigaction before = {};
        if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
            ::sigaction(signal, &action, nullptr);
    }
}

int waitFor(pid_t child)
{
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return CListBuildExitStatus::kNothingBuilt;
    }
    g_child = 0;
    if (WIFSIGNALED(status))
        return CListBuildExitStatus::kKilledBase + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : CListBuildExitStatus::kNothingBuilt;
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
    if (g_signal != 0)
        return CListBuildExitStatus::kCancelled; // told to end before the program began
    pid_t child = 0;
    const int error = ::posix_spawn(&child, path.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
        std::fprintf(stderr, "velmora-list: cannot start %s: %s\n", path.c_str(), std::strerror(error));
        return CListBuildExitStatus::kNothingBuilt;
    }
    g_child = child;
    // A signal that came while the program was being started.
    if (g_signal != 0)
        ::kill(child, g_signal);
    return waitFor(child);
}

std::string workingFolder()
{
    const std::unique_ptr<char, decltype(&std::free)> folder(::getcwd(nullptr, 0), &std::free);
    return folder ? std::string(folder.get()) : std::string();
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
    const std::string here = workingFolder();
    for (const std::string& name : names) {
        if (name.starts_with('/')) {
            paths.push_back(name);
            continue;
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
    // Before the list file or the program takes one of the numbers.
    if (!OpenStandardDescriptors())
        return CListBuildExitStatus::kNothingBuilt;
    catchEndSignals();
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
