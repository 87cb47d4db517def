// list_names: the program's peak memory and time reading a list file of
// many names, as the file manager starts it ("All to One", offscreen, a
// profile of its own). Cases: N distinct names of files that do not exist
// (the build leaves them out and ends with nothing built, after every name
// has been read and looked at), and one such name N times.
//
//   list_names [--count N] [--runs R]       (default 1,000,000 names, 3 runs)
//
// BENCH_VELMORA_BEFORE names another build's velmora, run in the same
// rounds as "before". Target: peak memory under 1 GB at a million names;
// the exit status is 2 when it is missed.

#include "BenchProcess.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double kTargetPeakMB = 1024;

// A list file of the second version: `count` names, `distinct` telling
// whether each differs or all are the first.
void writeList(const fs::path& list, const fs::path& folder, long count, bool distinct)
{
    std::ofstream out(list, std::ios::binary);
    out << "<Velmora List 2>\r\n<Building Mode>\r\nAll to One\r\n<Current Folder>\r\n"
        << folder.string() << "\r\n<Destination PDF File>\r\nnames.pdf\r\n<Current Selected Files>\r\n";
    char name[64];
    for (long i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "a scanned page number %09ld.jpg\r\n", distinct ? i : 0L);
        out << name;
    }
}

} // namespace

int main(int argc, char** argv)
{
    long count = 1000000;
    int runs = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--count"))
            count = std::atol(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--runs"))
            runs = std::atoi(argv[i + 1]);
    }
    const fs::path work = fs::temp_directory_path() / ("list_names-" + std::to_string(::getpid()));
    const fs::path home = work / "home";
    fs::create_directories(home / "runtime");
    fs::permissions(home / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directories(work / "sources");

    std::vector<std::string> programs{VELMORA_PROGRAM};
    if (const std::string before = bench::envOr("BENCH_VELMORA_BEFORE", ""); !before.empty())
        programs.push_back(before);
    bool missed = false;
    for (const bool distinct : {true, false}) {
        const fs::path list = work / (distinct ? "distinct.txt" : "repeated.txt");
        writeList(list, work / "sources", count, distinct);
        std::printf("\n%ld %s names of missing files, list file %.1f MB\n", count, distinct ? "distinct" : "equal",
                    double(fs::file_size(list)) / (1 << 20));
        std::vector<bench::Tool> tools;
        for (size_t p = 0; p < programs.size(); ++p) {
            tools.push_back(
                {p == 0 ? "velmora" : "before",
                 {"env", "QT_QPA_PLATFORM=offscreen", "VELMORA_MESSAGES_TO_STDERR=1",
                  "XDG_CONFIG_HOME=" + (home / "config").string(), "XDG_DATA_HOME=" + (home / "data").string(),
                  "XDG_RUNTIME_DIR=" + (home / "runtime").string(), programs[p],
                  "VelmoraExt_ShlInvoke_FileList_AllToOne", list.string()},
                 {},
                 // Nothing is built: the program ends with status 1.
                 [](bench::Run& run, bool) { run.ok = true; }});
        }
        // Every run ends with status 1 (nothing built), which is what it should.
        for (bench::Tool& tool : tools)
            tool.command.insert(tool.command.begin(), {"sh", "-c", "\"$@\"; test $? -eq 1", "sh"});
        const bench::Rounds rounds = bench::interleave(tools, runs);
        std::printf("median of %zu rounds; load average %.2f\n%-9s %9s %10s\n", rounds.loads.size(),
                    bench::median(rounds.loads), "program", "wall s", "peak MB");
        for (const bench::Run& run : rounds.median) {
            std::printf("%-9s %9.2f %10.1f%s\n", run.name.c_str(), run.seconds, run.peakMB,
                        run.ok ? "" : ("  " + run.problem).c_str());
            if (run.name == "velmora" && (count <= 1000000 && run.peakMB >= kTargetPeakMB))
                missed = true;
        }
    }
    fs::remove_all(work);
    std::printf("\ntarget: peak under %.0f MB at up to a million names: %s\n", kTargetPeakMB, missed ? "NO" : "yes");
    return missed ? 2 : 0;
}
