// Benchmark: the PDF tools' merge and split against qpdf, pdftk and mutool
// on the same files in the same interleaved rounds. Merges 50 PDF files of
// 20 pages into one and splits a 1,000-page PDF file into single pages;
// every output is checked with qpdf and its pages counted; prints the
// median wall time, peak memory and output size of each tool and the
// ratios to qpdf. Each tool runs as a child process under /usr/bin/time.
// Targets: time at or below qpdf's, output at most 1.05 times qpdf's, peak
// memory at most 64 MB (the job and the window), and at most mutool's time
// from 10,000 pages up (1.25 times it below); the exit status is 2 when one
// is missed. `--files` and `--split-pages` take a list of sizes (50,500);
// `--all-sizes` runs merges of 50, 100, 500 and 1,000 files and splits of 1,000
// and 10,000 pages; `--files 0` or `--split-pages 0` leaves that half out.
// Each peak is also printed against the same row's at a tenth of the size,
// when that size ran too. BENCH_BEFORE names another build
// of this program, run as two more peers ("before", its job, and
// "before-win", its window) to compare two builds.
// The row "window" runs the same job through the real tools window
// (offscreen, driven as the window tests drive it: the tool's page with
// the sources in its list, its start button, the progress dialog, its
// worker and its closing message); its target is its own time (the press
// of the button to the closing message) at most 1.1 times the job's own
// (its set-up to its end), both measured inside the runs ("own s"). The
// row "worker" runs the job alone on a thread of its own, as the window
// does.
//
//   merge_split [--files N,...] [--pages N] [--split-pages N,...] [--all-sizes] [--runs N] [--work DIR]
//   merge_split --merge OUT.pdf SOURCE...     (ours alone, used by the above; @FILE: the
//                                              sources listed in FILE, one a line)
//   merge_split --split OUTDIR SOURCE.pdf     (ours alone)
//   merge_split --merge-on-worker ..., --split-on-worker ...  (ours alone, on a thread)
//   merge_split --merge-threaded ..., --split-threaded ...    (ours alone, on the main
//                                              thread of a process that has had another)
//   merge_split --window-merge OUT.pdf SOURCE...  (ours through the dialog; @FILE as above)
//   merge_split --window-split OUTDIR SOURCE.pdf

#include "BenchProcess.h"
#include "BenchStandIns.h"
#include "controls/dialogs/CMessageBox.h"
#include "engine/job/CCreatingDestinationPDFFileDlg.h"
#include "engine/tools/IPDFToolPage.h"
#include "engine/tools/IToolProgressDialog.h"
#include "engine/tools/ToolJobState.h"
#include "engine/ui/CDestinationExistsDialog.h"
#include "filelists/CFileListModel.h"
#include "pdflib/PdfLib.h"
#include "platform/CStartTimes.h"
#include "TempProfile.h"
#include "tools/CPDFToolOptionsDialog.h"
#include "tools/CPDFToolPage.h"
#include "tools/CPDFToolSourceList.h"
#include "tools/CPDFToolsPropertySheet.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using bench::BenchPage;
using bench::benchPage;
using bench::writeTextPdf;

class QuietDialog : public IToolProgressDialog
{
public:
    explicit QuietDialog(PDFToolKind kind)
        : m_state(ToolJobStateCodes::For(kind).Run, ToolJobStateCodes::For(kind).Pause)
    {
    }
    CJobState& JobState() override { return m_state; }
    void SetFileRange(int) override { }
    void ShowFiles(const ProgressLine&) override { }
    void SetPageRange(int) override { }
    void ShowPages(const ProgressLine&) override { }
    void SetTrayTip(const QString&) override { }
    MessageReply Ask(const MessageRequest& request) override
    {
        std::fprintf(stderr, "%s\n", request.text.toLocal8Bit().constData());
        return {MessageResult::Ok, false};
    }

private:
    CJobState m_state;
};

class NoPassword : public IOwnerPasswordPrompt
{
public:
    bool AskOwnerPassword(OwnerPasswordQuestion&) override { return false; }
};

bool allConverted(const ToolJobResult& result, const std::vector<std::string>& sources)
{
    return result.ConvertedCount == static_cast<int>(sources.size()) && result.ErrorCount == 0;
}

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Where the job alone runs. A process that has never had a second thread
// counts shared_ptr copies without locked instructions; no process of the
// program is in that state (its window's has the X server's reader, the
// session bus and the folder watcher).
enum class JobThread {
    Main, // the main thread of a process that has had no other
    MainAfterThread, // the main thread, one thread started and ended first: the program's state
    Worker, // a thread of its own, as the tools window runs it (the main thread waits)
};

// Ours: a tool job through the job object alone, on the thread `where`
// says. The time it hands the bench is the job's own, from its set-up to
// its end.
int runTool(PDFToolKind kind, const std::string& destination, const std::vector<std::string>& sources, JobThread where)
{
    CStartTimes::Mark("main");
    if (where == JobThread::MainAfterThread)
        std::thread([] {}).join();
    const BenchPage page = benchPage(kind, destination, sources);
    QuietDialog dialog(kind);
    NoPassword password;
    const Clock::time_point start = Clock::now();
    CCreatingDestinationPDFFileDlg job(nullptr, nullptr, false);
    job.SetOwnerPasswordPrompt(&password);
    job.SetSourceSelection(1);
    ToolJobResult result;
    const auto run = [&] {
        result = kind == PDFToolKind::Merge ? (job.SetupMergeJob(page), job.MergePdfFiles(dialog))
                                            : (job.SetupSplitJob(page), job.SplitPdfFiles(dialog));
    };
    if (where == JobThread::Worker)
        std::thread(run).join();
    else
        run();
    bench::writeInnerTime(secondsSince(start));
    CStartTimes::Mark("job ended");
    return allConverted(result, sources) ? 0 : 1;
}

// Answers the "Get New PDF File Name" question, should an output of an
// earlier run be in the way, with Overwrite, and says so: a question no one
// answers would hold the run for ever.
void answerExistsQuestions(QObject* parent)
{
    auto* timer = new QTimer(parent);
    QObject::connect(timer, &QTimer::timeout, [] {
        if (auto* question = qobject_cast<CDestinationExistsDialog*>(QApplication::activeModalWidget())) {
            std::fprintf(stderr, "merge_split: an output exists; answered Overwrite\n");
            question->SetChoice(ExistsOverwrite);
            question->accept();
        }
    });
    timer->start(20);
}

// The offscreen platform says, for every window shown, what it cannot do
// (propagateSizeHints, raise); in the middle of a round's line that is
// noise. Other messages pass.
QtMessageHandler g_qtMessages = nullptr;

void withoutPlatformNotices(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support")))
        return;
    g_qtMessages(type, context, message);
}

template <typename Widget>
Widget* child(QWidget* parent, const char* name)
{
    auto* found = parent->findChild<Widget*>(QString::fromLatin1(name));
    if (!found) {
        std::fprintf(stderr, "merge_split: the tools window has no \"%s\"\n", name);
        std::exit(1);
    }
    return found;
}

// The sources in the tool's list, added as a drop adds them; returns when
// the list has read them all, their PDF information (the columns the list
// fills in on its own threads) too.
void addSources(CPDFToolPage& tool, const std::vector<std::string>& sources)
{
    QStringList paths;
    for (const std::string& source : sources)
        paths << QString::fromStdString(source);
    CFileListModel* model = static_cast<CPDFToolSourceList*>(tool.GetSourceFileListView())->Model();
    model->AddDroppedPaths(paths);
    while (model->IsAdding() || model->PdfInfoPending() > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    QCoreApplication::processEvents();
}

// Ours: the same job through the real tools window, offscreen, as a user
// runs it: the window is open on the tool's page with the sources in its
// list and the destination typed in (a split writes a page a part), and
// its start button is pressed; the closing message is answered as the
// window tests answer it. The time it hands the bench is the user's: from
// the press to the closing message.
int runInWindow(int argc, char** argv, PDFToolKind kind, const std::string& destination,
                const std::vector<std::string>& sources)
{
    CStartTimes::Mark("main");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    g_qtMessages = qInstallMessageHandler(withoutPlatformNotices);
    bool converted = false;
    {
        QApplication app(argc, argv);
        // The tools window reads and keeps its options there, never in the user's.
        TempProfile profile;
        CStartTimes::Mark("application object made");
        CPDFToolsPropertySheet sheet;
        const bool merge = kind == PDFToolKind::Merge;
        const auto which = merge ? CPDFToolsPropertySheet::MergerPage : CPDFToolsPropertySheet::SplitterPage;
        sheet.ShowPage(which);
        auto& tool = *qobject_cast<CPDFToolPage*>(sheet.Tabs()->widget(which));
        addSources(tool, sources);
        const fs::path target(destination);
        child<QLineEdit>(&tool, "name")->setText(merge ? QString::fromStdString(target.stem().string()) : QString());
        child<QLineEdit>(&tool, "location")
            ->setText(QString::fromStdString((merge ? target.parent_path() : target).string()));
        if (!merge) {
            CPDFToolOptionsDialog* options = tool.GetOptionsDialog();
            child<QPushButton>(&tool, "options")->click();
            child<QRadioButton>(options, "byPages")->click();
            child<QLineEdit>(options, "pagesPerPart")->setText(QStringLiteral("1"));
            child<QPushButton>(options, "ok")->click();
        }
        QCoreApplication::processEvents();
        answerExistsQuestions(&app);
        Clock::time_point start;
        double toMessage = -1;
        CMessageBox::SetResponderForTesting([&](const MessageRequest& request) {
            toMessage = secondsSince(start);
            converted = request.text.contains(QLatin1String("successful"));
            if (!converted)
                std::fprintf(stderr, "merge_split: %s\n", request.text.toLocal8Bit().constData());
            return MessageReply{MessageResult::Ok, false};
        });
        start = Clock::now();
        child<QPushButton>(&tool, "startAll")->click();
        CStartTimes::Mark("job ended, dialog closed");
        CMessageBox::SetResponderForTesting(nullptr);
        bench::writeInnerTime(toMessage);
    }
    CStartTimes::Mark("application object gone");
    return converted ? 0 : 1;
}

// Splits a PDF file into one file a page with mutool's script runner:
// its split command writes pages by number, which is what qpdf and pdftk
// do too.
const char* const kMutoolSplit = R"(var source = new PDFDocument(scriptArgs[0]);
var count = source.countPages();
for (var i = 0; i < count; ++i) {
    var part = new PDFDocument();
    part.graftPage(-1, source, i);
    part.save(scriptArgs[1] + "/page-" + (i + 1) + ".pdf", "compress");
}
)";

std::vector<fs::path> pdfFilesIn(const fs::path& dir)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() == ".pdf")
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The merged file: qpdf's check, its page count and size.
void checkMerged(bench::Run& run, const fs::path& output, long long expectedPages)
{
    if (!fs::exists(output) || !bench::qpdfChecks(output.string())) {
        run.ok = false;
        run.problem = "qpdf --check fails on its output";
        return;
    }
    run.outputBytes = fs::file_size(output);
    run.pages = bench::qpdfPages(output.string());
    if (run.pages != expectedPages) {
        run.ok = false;
        run.problem = "its output has " + std::to_string(run.pages) + " pages";
    }
}

// The parts of a split: one a page, their sizes summed; qpdf checks 50
// parts spread over them, the first and the last among them (checking
// thousands of parts would take longer than the splits).
void checkParts(bench::Run& run, const fs::path& dir, long long expectedPages)
{
    const std::vector<fs::path> parts = pdfFilesIn(dir);
    run.outputBytes = 0;
    for (const fs::path& part : parts)
        run.outputBytes += fs::file_size(part);
    run.pages = static_cast<long long>(parts.size());
    if (run.pages != expectedPages) {
        run.ok = false;
        run.problem = "it wrote " + std::to_string(run.pages) + " parts";
        return;
    }
    std::vector<size_t> checked;
    for (size_t i = 0; i < parts.size(); i += std::max<size_t>(1, parts.size() / 50))
        checked.push_back(i);
    if (!parts.empty() && checked.back() != parts.size() - 1)
        checked.push_back(parts.size() - 1);
    for (const size_t i : checked) {
        if (!bench::qpdfChecks(parts[i].string()) || bench::qpdfPages(parts[i].string()) != 1) {
            run.ok = false;
            run.problem = "qpdf --check fails on " + parts[i].filename().string() + ", or it is not one page";
            return;
        }
    }
}

void printRuns(const char* title, const bench::Rounds& rounds)
{
    const std::vector<bench::Run>& runs = rounds.median;
    std::printf("%s (median of %zu interleaved rounds; load average %.2f)\n", title, rounds.loads.size(),
                bench::median(rounds.loads));
    std::printf("%-10s %9s %9s %10s %14s %8s %10s %10s\n", "tool", "wall s", "own s", "peak MB", "output bytes",
                "pages", "time/qpdf", "size/qpdf");
    const bench::Run& qpdf = runs[1];
    for (const bench::Run& run : runs) {
        if (!run.ok) {
            std::printf("%-10s failed: %s\n", run.name.c_str(), run.problem.c_str());
            continue;
        }
        char own[32] = "-";
        if (run.innerSeconds >= 0)
            std::snprintf(own, sizeof own, "%.3f", run.innerSeconds);
        std::printf("%-10s %9.2f %9s %10.1f %14ju %8lld %9.2fx %9.3fx\n", run.name.c_str(), run.seconds, own,
                    run.peakMB, run.outputBytes, run.pages, qpdf.ok ? run.seconds / qpdf.seconds : 0.0,
                    qpdf.ok ? double(run.outputBytes) / double(qpdf.outputBytes) : 0.0);
    }
    std::printf("\n");
}

// The targets: at or below qpdf's time, output at most 1.05 times qpdf's,
// peak memory at most 64 MB (the job and the window), at most `mutoolFactor`
// times mutool's whole process (the job's whole process, the window's own
// time) and the window's own time (the press of the tool's start button to
// its closing message) at most 1.1
// times the job's own (its set-up to its end). Prints each, and the
// whole-process ratio of the window to the job beside, and gives whether
// all are met.
bool meetsTargets(const char* title, const bench::Rounds& rounds, double mutoolFactor)
{
    const bench::Run& ours = rounds.median[0];
    const bench::Run& qpdf = rounds.median[1];
    const bench::Run& mutool = rounds.median[3];
    const bench::Run& window = rounds.median[4];
    const bench::Run& worker = rounds.median[5];
    const bool fast = ours.ok && (!qpdf.ok || ours.seconds <= qpdf.seconds);
    const bool small = ours.ok && (!qpdf.ok || double(ours.outputBytes) <= 1.05 * double(qpdf.outputBytes));
    const bool lean = ours.ok && window.ok && ours.peakMB <= 64 && window.peakMB <= 64;
    // The job against mutool as whole processes; the window by the user's
    // wait, the press of its button to the closing message: its process
    // also makes the window and reads the list, which the user has done
    // before pressing it.
    const auto nearMutool = [&](const bench::Run& run, double seconds) {
        return run.ok && seconds > 0 && (!mutool.ok || seconds <= mutoolFactor * mutool.seconds);
    };
    const bool jobNearMutool = nearMutool(ours, ours.seconds);
    const bool windowNearMutool = nearMutool(window, window.innerSeconds);
    const bool timed = ours.ok && window.ok && ours.innerSeconds > 0 && window.innerSeconds > 0;
    const double ownRatio = timed ? window.innerSeconds / ours.innerSeconds : 0.0;
    const bool windowNearJob = timed && ownRatio <= 1.1;
    std::printf("targets, %s: time <= qpdf's %s; size <= 1.05x qpdf's %s; peak <= 64 MB %s (job %.1f, window %.1f)",
                title, fast ? "yes" : "NO", small ? "yes" : "NO", lean ? "yes" : "NO", ours.peakMB, window.peakMB);
    std::printf("; time <= %.2fx mutool's: job %s, window (its own time) %s", mutoolFactor,
                jobNearMutool ? "yes" : "NO", windowNearMutool ? "yes" : "NO");
    std::printf("; window's own time <= 1.1x the job's %s (%.2fx; whole processes %.2fx", windowNearJob ? "yes" : "NO",
                ownRatio, ours.ok && window.ok ? window.seconds / ours.seconds : 0.0);
    if (worker.ok && worker.innerSeconds > 0 && ours.innerSeconds > 0) {
        std::printf("; the job on a worker thread %.2fx", worker.innerSeconds / ours.innerSeconds);
        if (timed)
            std::printf(", the window against that %.2fx", window.innerSeconds / worker.innerSeconds);
    }
    std::printf(")\n");
    return fast && small && lean && jobNearMutool && windowNearMutool && windowNearJob;
}

// From 10,000 pages up ours takes at most mutool's time; below, where
// loading the libraries is most of the run, 1.25 times it.
double mutoolFactor(long long pages)
{
    return pages >= 10000 ? 1.0 : 1.25;
}

// Peaks of the job and the window by size (and of the build before, when
// it ran: rows 6 and 7), printed against the same rows at a tenth of the size.
struct Peaks {
    std::map<long long, std::vector<double>> bySize;

    void add(const char* title, long long size, const bench::Rounds& rounds)
    {
        // The job, the window, and the before build's job and window.
        std::vector<double>& peaks = bySize[size];
        for (const std::size_t row : {0, 4, 6, 7})
            peaks.push_back(row < rounds.median.size() ? rounds.median[row].peakMB : 0.0);
        if (size % 10 != 0)
            return;
        const auto tenth = bySize.find(size / 10);
        if (tenth == bySize.end())
            return;
        const std::vector<double>& small = tenth->second;
        std::printf("peak memory, %s against a tenth of its size: job %.1f MB (%+.1f), window %.1f MB (%+.1f)", title,
                    peaks[0], peaks[0] - small[0], peaks[1], peaks[1] - small[1]);
        if (peaks[2] > 0 && small[2] > 0)
            std::printf("; before: job %.1f MB (%+.1f), window %.1f MB (%+.1f)", peaks[2], peaks[2] - small[2],
                        peaks[3], peaks[3] - small[3]);
        std::printf("\n");
    }
};

std::vector<int> sizeList(const char* text)
{
    std::vector<int> sizes;
    for (const char* item = text; *item;) {
        char* end = nullptr;
        const long value = std::strtol(item, &end, 10);
        if (end == item)
            break;
        if (value > 0)
            sizes.push_back(int(value));
        item = *end == ',' ? end + 1 : end;
    }
    return sizes;
}

bench::Rounds runMerge(const fs::path& work, const std::vector<std::string>& sources, long long pages, int times)
{
    const fs::path merged = work / "merged.pdf";
    const auto prepare = [merged] { fs::remove(merged); };
    const auto check = [merged, pages](bench::Run& run, bool) { checkMerged(run, merged, pages); };
    std::vector<std::string> ours{bench::selfPath(), "--merge", merged.string()};
    ours.insert(ours.end(), sources.begin(), sources.end());
    std::vector<std::string> qpdf{bench::qpdfTool(), "--empty", "--pages"};
    qpdf.insert(qpdf.end(), sources.begin(), sources.end());
    qpdf.insert(qpdf.end(), {"--", merged.string()});
    std::vector<std::string> pdftk{bench::envOr("BENCH_PDFTK", "/usr/bin/pdftk")};
    pdftk.insert(pdftk.end(), sources.begin(), sources.end());
    pdftk.insert(pdftk.end(), {"cat", "output", merged.string()});
    std::vector<std::string> mutool{bench::envOr("BENCH_MUTOOL", "/usr/bin/mutool"), "merge", "-o", merged.string()};
    mutool.insert(mutool.end(), sources.begin(), sources.end());
    std::vector<bench::Tool> tools{{"velmora", ours, prepare, check},
                                   {"qpdf", qpdf, prepare, check},
                                   {"pdftk", pdftk, prepare, check},
                                   {"mutool", mutool, prepare, check}};
    std::vector<std::string> window = ours;
    window[1] = "--window-merge";
    tools.push_back({"window", window, prepare, check});
    window[1] = "--merge-on-worker";
    tools.push_back({"worker", window, prepare, check});
    if (const std::string before = bench::envOr("BENCH_BEFORE", ""); !before.empty()) {
        ours.front() = before;
        window.front() = before;
        window[1] = "--window-merge";
        tools.push_back({"before", ours, prepare, check});
        tools.push_back({"before-win", window, prepare, check});
    }
    return bench::interleave(tools, times);
}

bench::Rounds runSplit(const fs::path& work, const fs::path& big, long long pages, int times)
{
    const fs::path parts = work / "parts";
    const fs::path script = work / "split.js";
    std::ofstream(script) << kMutoolSplit;
    const auto prepare = [parts] {
        fs::remove_all(parts);
        fs::create_directories(parts);
    };
    const auto check = [parts, pages](bench::Run& run, bool) { checkParts(run, parts, pages); };
    std::vector<bench::Tool> tools{
        {"velmora", {bench::selfPath(), "--split", parts.string(), big.string()}, prepare, check},
        {"qpdf", {bench::qpdfTool(), "--split-pages", big.string(), (parts / "page-%d.pdf").string()}, prepare, check},
        {"pdftk",
         {bench::envOr("BENCH_PDFTK", "/usr/bin/pdftk"), big.string(), "burst", "output",
          (parts / "pg_%04d.pdf").string()},
         prepare,
         check},
        {"mutool",
         {bench::envOr("BENCH_MUTOOL", "/usr/bin/mutool"), "run", script.string(), big.string(), parts.string()},
         prepare,
         check},
        {"window", {bench::selfPath(), "--window-split", parts.string(), big.string()}, prepare, check},
        {"worker", {bench::selfPath(), "--split-on-worker", parts.string(), big.string()}, prepare, check}};
    if (const std::string before = bench::envOr("BENCH_BEFORE", ""); !before.empty()) {
        tools.push_back({"before", {before, "--split", parts.string(), big.string()}, prepare, check});
        tools.push_back({"before-win", {before, "--window-split", parts.string(), big.string()}, prepare, check});
    }
    return bench::interleave(tools, times);
}

} // namespace

// The sources named after the destination, or in the file named by "@FILE"
// (one a line): a profiler's own record of the command line has no room
// for a thousand paths.
std::vector<std::string> sourceArguments(int argc, char** argv)
{
    if (argc == 4 && argv[3][0] == '@') {
        std::vector<std::string> sources;
        std::ifstream list(argv[3] + 1);
        for (std::string line; std::getline(list, line);) {
            if (!line.empty())
                sources.push_back(line);
        }
        return sources;
    }
    return std::vector<std::string>(argv + 3, argv + argc);
}

int main(int argc, char** argv)
{
    // The job alone: --merge or --split, with the suffix of its thread.
    const std::string mode = argc >= 2 ? argv[1] : "";
    const std::pair<const char*, JobThread> threads[] = {
        {"", JobThread::Main}, {"-on-worker", JobThread::Worker}, {"-threaded", JobThread::MainAfterThread}};
    for (const auto& [suffix, where] : threads) {
        if (argc >= 3 && mode == std::string("--merge") + suffix)
            return runTool(PDFToolKind::Merge, argv[2], sourceArguments(argc, argv), where);
        if (argc == 4 && mode == std::string("--split") + suffix)
            return runTool(PDFToolKind::Split, argv[2], {argv[3]}, where);
    }
    if (argc >= 3 && std::strcmp(argv[1], "--window-merge") == 0)
        return runInWindow(argc, argv, PDFToolKind::Merge, argv[2], sourceArguments(argc, argv));
    if (argc == 4 && std::strcmp(argv[1], "--window-split") == 0)
        return runInWindow(argc, argv, PDFToolKind::Split, argv[2], {argv[3]});

    std::vector<int> fileCounts{50};
    int pages = 20;
    std::vector<int> splitSizes{1000};
    int times = 3;
    fs::path work;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--all-sizes") == 0) {
            fileCounts = {50, 100, 500, 1000};
            splitSizes = {1000, 10000};
            continue;
        }
        if (i + 1 == argc)
            break;
        if (std::strcmp(argv[i], "--files") == 0)
            fileCounts = sizeList(argv[++i]);
        else if (std::strcmp(argv[i], "--pages") == 0)
            pages = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--split-pages") == 0)
            splitSizes = sizeList(argv[++i]);
        else if (std::strcmp(argv[i], "--work") == 0)
            work = argv[++i];
        else if (std::strcmp(argv[i], "--runs") == 0)
            times = std::max(1, std::atoi(argv[++i]));
    }
    const int files = fileCounts.empty() ? 0 : *std::max_element(fileCounts.begin(), fileCounts.end());
    const bool ownWork = work.empty();
    if (ownWork) {
        char pattern[] = "/tmp/merge_split-XXXXXX";
        work = mkdtemp(pattern);
    }
    const fs::path sourceDir = work / "sources";
    fs::create_directories(sourceDir);
    std::vector<std::string> sources;
    for (int i = 0; i < files; ++i) {
        const fs::path path = sourceDir / ("doc" + std::to_string(pages) + "-" + std::to_string(1000 + i) + ".pdf");
        if (!fs::exists(path) && !writeTextPdf(path, pages, i))
            return 1;
        sources.push_back(path.string());
    }
    bool ok = true;
    Peaks mergePeaks;
    for (const int count : fileCounts) {
        const std::vector<std::string> merged(sources.begin(), sources.begin() + count);
        const long long total = static_cast<long long>(count) * pages;
        std::printf("merge: %d files of %d pages; in %s; %d interleaved rounds\n\n", count, pages, work.c_str(), times);
        const bench::Rounds merge = runMerge(work, merged, total, times);
        const std::string title = "merge " + std::to_string(count) + " x " + std::to_string(pages);
        printRuns(title.c_str(), merge);
        ok = meetsTargets(title.c_str(), merge, mutoolFactor(total)) && ok;
        mergePeaks.add(title.c_str(), count, merge);
        std::printf("\n");
    }
    Peaks splitPeaks;
    for (const int splitPages : splitSizes) {
        const fs::path big = work / ("big" + std::to_string(splitPages) + ".pdf");
        if (!fs::exists(big) && !writeTextPdf(big, splitPages, 0))
            return 1;
        std::printf("split: one file of %d pages (%.1f MB); in %s; %d interleaved rounds\n\n", splitPages,
                    double(fs::file_size(big)) / 1e6, work.c_str(), times);
        const bench::Rounds split = runSplit(work, big, splitPages, times);
        const std::string title = "split " + std::to_string(splitPages) + " into single pages";
        printRuns(title.c_str(), split);
        ok = meetsTargets(title.c_str(), split, mutoolFactor(splitPages)) && ok;
        splitPeaks.add(title.c_str(), splitPages, split);
        std::printf("\n");
    }
    if (ownWork)
        fs::remove_all(work);
    return ok ? 0 : 2;
}
