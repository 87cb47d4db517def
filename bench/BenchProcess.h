#pragma once

// Runs converters as child processes under /usr/bin/time, so that each
// tool's wall time and peak memory are its own process's, never the
// bench's. Tools run interleaved (one round runs each tool once, in a turning
// order) and each tool's median run is reported with the load average of
// the machine during the rounds: the machine may be shared, and peers
// measured in the same rounds keep the ratios fair.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace bench {

struct Run {
    std::string name;
    bool ok = false; // exit status 0 and the output checked
    double seconds = 0;
    double peakMB = 0;
    std::uintmax_t outputBytes = 0;
    long long pages = 0; // pages of the output (all parts of a split)
    double innerSeconds = -1; // what the run timed itself (writeInnerTime), -1: nothing
    std::string problem; // why the run is not ok
};

inline std::string envOr(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

inline std::string selfPath()
{
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

// The one-minute load average of the machine.
inline double loadAverage()
{
    std::ifstream in("/proc/loadavg");
    double load = 0;
    in >> load;
    return load;
}

// In a child process: standard output to `out` (or /dev/null when -1),
// standard error to /dev/null unless `keepErrors`, then `command`.
[[noreturn]] inline void execInChild(const std::vector<std::string>& command, int out, bool keepErrors)
{
    const int null = open("/dev/null", O_WRONLY);
    dup2(out >= 0 ? out : null, 1);
    if (!keepErrors)
        dup2(null, 2);
    std::vector<char*> argv;
    argv.reserve(command.size() + 1);
    for (const std::string& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

// Runs `command` with its output thrown away (stderr kept with `keepErrors`)
// and gives its exit status, or -1.
inline int runQuietly(const std::vector<std::string>& command, bool keepErrors = true)
{
    const pid_t child = fork();
    if (child == 0)
        execInChild(command, -1, keepErrors);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What a command prints on its standard output (first line), or "".
inline std::string firstLineOf(const std::vector<std::string>& command)
{
    int pipes[2];
    if (pipe(pipes) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(pipes[0]);
        execInChild(command, pipes[1], false);
    }
    close(pipes[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(pipes[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    close(pipes[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return text.substr(0, text.find('\n'));
}

inline std::string qpdfTool()
{
    return envOr("BENCH_QPDF", "/usr/bin/qpdf");
}

// qpdf's verdict on a PDF file: true when `qpdf --check` finds no error
// (warnings pass, exit status 3).
inline bool qpdfChecks(const std::string& file, const std::string& password = std::string())
{
    const int status = runQuietly({qpdfTool(), "--password=" + password, "--check", file}, false);
    return status == 0 || status == 3;
}

// The page count of a PDF file as qpdf reads it, -1 when it cannot.
inline long long qpdfPages(const std::string& file, const std::string& password = std::string())
{
    const std::string text = firstLineOf({qpdfTool(), "--password=" + password, "--show-npages", file});
    return text.empty() ? -1 : std::atoll(text.c_str());
}

// The environment variable that names the file where a run of one of our
// programs writes the time it measured itself (writeInnerTime).
inline constexpr const char* kInnerTimeVariable = "BENCH_INNER_TIME";

// In a run: hands the bench that started it the seconds it measured itself
// (a part of its run, e.g. the job without the process's start and end).
inline void writeInnerTime(double seconds)
{
    if (const char* file = std::getenv(kInnerTimeVariable); file && *file) {
        if (std::FILE* out = std::fopen(file, "w")) {
            std::fprintf(out, "%.6f\n", seconds);
            std::fclose(out);
        }
    }
}

// A temporary file's name, the file made empty.
inline std::string temporaryFile(const char* prefix)
{
    std::string name = std::string("/tmp/") + prefix + "-XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd >= 0)
        close(fd);
    return name;
}

// One run of `command` under /usr/bin/time: wall time (ours), peak memory
// (the child's own, as time reports it) and the time the run measured
// itself, when it did.
inline Run measure(const std::string& name, const std::vector<std::string>& command)
{
    Run run;
    run.name = name;
    const std::string report = temporaryFile("bench-time");
    const std::string inner = temporaryFile("bench-inner");
    setenv(kInnerTimeVariable, inner.c_str(), 1);
    std::vector<std::string> timed{envOr("BENCH_TIME", "/usr/bin/time"), "-q", "-f", "%M", "-o", report};
    timed.insert(timed.end(), command.begin(), command.end());
    const auto start = std::chrono::steady_clock::now();
    const int status = runQuietly(timed);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    unsetenv(kInnerTimeVariable);
    std::ifstream in(report);
    std::string line, last;
    while (std::getline(in, line))
        last = line.empty() ? last : line; // time puts its note on the lines before
    run.peakMB = std::atof(last.c_str()) / 1024.0;
    std::ifstream innerIn(inner);
    if (double seconds = 0; innerIn >> seconds)
        run.innerSeconds = seconds;
    unlink(report.c_str());
    unlink(inner.c_str());
    run.ok = status == 0;
    if (!run.ok)
        run.problem = "exit status " + std::to_string(status);
    return run;
}

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A tool to compare: its command, what to do before each run (remove the
// last output) and how to check its output (fills pages and outputBytes,
// sets ok and problem).
struct Tool {
    std::string name;
    std::vector<std::string> command;
    std::function<void()> prepare;
    std::function<void(Run&, bool firstRound)> check;
};

struct Rounds {
    std::vector<Run> median; // one per tool, in the tools' order; its innerSeconds the median of them
    std::vector<double> loads; // load average before each round
};

// Runs every tool `times` times, interleaved: each round runs each tool
// once, starting one tool further each round, each run after a sync. A
// tool whose run fails is reported with that run. Prints one line per run
// as it goes (the time a run measured itself in brackets).
inline Rounds interleave(const std::vector<Tool>& tools, int times)
{
    Rounds rounds;
    std::vector<std::vector<Run>> runs(tools.size());
    std::vector<bool> failed(tools.size(), false);
    for (int round = 0; round < std::max(times, 1); ++round) {
        rounds.loads.push_back(loadAverage());
        std::printf("  round %d (load %.2f):", round + 1, rounds.loads.back());
        for (size_t k = 0; k < tools.size(); ++k) {
            const size_t t = (k + size_t(round)) % tools.size();
            if (failed[t])
                continue;
            if (tools[t].prepare)
                tools[t].prepare();
            // What earlier runs wrote goes to the disk first: no run waits
            // for another's writeback (outputs of hundreds of megabytes a
            // run fill the kernel's dirty-page allowance within a round).
            ::sync();
            Run run = measure(tools[t].name, tools[t].command);
            if (run.ok && tools[t].check)
                tools[t].check(run, round == 0);
            std::printf(" %s %.2fs", run.name.c_str(), run.seconds);
            if (run.innerSeconds >= 0)
                std::printf(" (%.2fs)", run.innerSeconds);
            std::fflush(stdout);
            failed[t] = !run.ok;
            runs[t].push_back(run);
        }
        std::printf("\n");
    }
    for (size_t t = 0; t < tools.size(); ++t) {
        std::vector<Run>& list = runs[t];
        if (failed[t]) {
            rounds.median.push_back(list.back());
            continue;
        }
        std::vector<double> inner;
        for (const Run& run : list) {
            if (run.innerSeconds >= 0)
                inner.push_back(run.innerSeconds);
        }
        std::sort(list.begin(), list.end(), [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
        rounds.median.push_back(list[list.size() / 2]);
        rounds.median.back().innerSeconds = inner.size() == list.size() ? median(inner) : -1;
    }
    return rounds;
}

} // namespace bench
