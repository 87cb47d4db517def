#pragma once

// Runs a converter as a child process and measures its wall time and peak
// memory, so that each tool's memory is its own.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace bench {

struct Run {
    std::string name;
    bool ok = false;        // exit status 0
    double seconds = 0;
    double peakMB = 0;
};

inline Run measure(const std::string& name, const std::vector<std::string>& command)
{
    Run run;
    run.name = name;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        std::vector<char*> argv;
        for (const std::string& word : command)
            argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakMB = usage.ru_maxrss / 1024.0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// Runs `command` `times` times, calling `prepare` before each run, and
// gives the run of median wall time (a failed run wins, so it is seen).
// Short runs are at the mercy of the machine's other work; the median of a
// few keeps one disturbed run from deciding.
inline Run measureMedian(const std::string& name, const std::vector<std::string>& command, int times,
                         const std::function<void()>& prepare)
{
    std::vector<Run> runs;
    for (int i = 0; i < std::max(times, 1); ++i) {
        prepare();
        runs.push_back(measure(name, command));
        if (!runs.back().ok)
            return runs.back();
    }
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
    return runs[runs.size() / 2];
}

inline std::string selfPath()
{
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

inline std::string envOr(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

} // namespace bench
