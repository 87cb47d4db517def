// Benchmark: the PDF tools' merge and split against qpdf and pdftk on the
// same files in the same run. Merges 50 PDF files of 20 pages into one and
// splits a 1,000-page PDF file into single pages; prints wall time and peak
// memory of each tool and the ratios to qpdf. Target: within 1.3 times
// qpdf's time. Each tool runs as a child process.
//
//   merge_split [--files N] [--pages N] [--split-pages N] [--runs N] [--work DIR]
//   merge_split --merge OUT.pdf SOURCE...     (ours alone, used by the above)
//   merge_split --split OUTDIR SOURCE.pdf     (ours alone)

#include "BenchProcess.h"
#include "CCreatingDestinationPDFFileDlg.h"
#include "IPDFToolPage.h"
#include "IToolProgressDialog.h"
#include "PdfLib.h"
#include "ToolJobState.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A page of running text, so that pages carry content streams and a font
// as documents do.
bool writeTextPdf(const fs::path& path, int pages, int seed)
{
    PDF* p = PDF_new();
    try {
        PDF_begin_document(p, path.c_str(), 0, "");
        for (int page = 1; page <= pages; ++page) {
            PDF_begin_page(p, 595, 842);
            PDF_setfont(p, PDF_load_font(p, "Helvetica", 0, "winansi", ""), 10);
            for (int line = 0; line < 60; ++line) {
                const std::string text = "File " + std::to_string(seed) + ", page " + std::to_string(page)
                                         + ", line " + std::to_string(line)
                                         + ": the quick brown fox jumps over the lazy dog 0123456789";
                PDF_fit_textline(p, text.c_str(), 0, 50, 800 - 12.5 * line, "");
            }
            PDF_end_page(p);
        }
        PDF_close(p);
    } catch (const PdfLibError& error) {
        std::fprintf(stderr, "%s\n", error.message().c_str());
        PDF_delete(p);
        return false;
    }
    PDF_delete(p);
    return true;
}

class BenchPage : public IPDFToolPage
{
public:
    PDFToolKind kind = PDFToolKind::Merge;
    ToolJobOptions options;
    std::vector<DragDropFileItem> items;

    PDFToolKind GetToolKind() const override { return kind; }
    std::vector<DragDropFileItem> GetSourceItems(bool) const override { return items; }
    ToolJobOptions GetToolJobOptions() const override { return options; }
};

class QuietDialog : public IToolProgressDialog
{
public:
    explicit QuietDialog(PDFToolKind kind)
        : m_state(ToolJobStateCodes::For(kind).Run, ToolJobStateCodes::For(kind).Pause)
    {
    }
    CJobState& JobState() override { return m_state; }
    void SetFileRange(int) override {}
    void ShowFiles(const ProgressLine&) override {}
    void SetPageRange(int) override {}
    void ShowPages(const ProgressLine&) override {}
    void SetTrayTip(const QString&) override {}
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

// Ours: a tool job through the job object, as the tools window runs it.
int runTool(PDFToolKind kind, const std::string& destination, const std::vector<std::string>& sources)
{
    BenchPage page;
    page.kind = kind;
    for (const std::string& source : sources) {
        DragDropFileItem item;
        item.FullPath = QString::fromStdString(source);
        item.FileName = QString::fromStdString(fs::path(source).filename().string());
        page.items.push_back(item);
    }
    page.options.DestinationPDFFilePath = QString::fromStdString(destination);
    page.options.DestinationLocation = QString::fromStdString(destination);
    page.options.SplitByPartCount = false;
    page.options.SplitPagesPerPart = 1;
    QuietDialog dialog(kind);
    NoPassword password;
    CCreatingDestinationPDFFileDlg job(nullptr, nullptr, false);
    job.SetOwnerPasswordPrompt(&password);
    job.SetSourceSelection(1);
    const ToolJobResult result = kind == PDFToolKind::Merge ? (job.SetupMergeJob(page), job.MergePdfFiles(dialog))
                                                            : (job.SetupSplitJob(page), job.SplitPdfFiles(dialog));
    return result.ConvertedCount == static_cast<int>(sources.size()) && result.ErrorCount == 0 ? 0 : 1;
}

std::size_t pdfFilesIn(const fs::path& dir)
{
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(dir))
        count += entry.path().extension() == ".pdf" ? 1 : 0;
    return count;
}

bench::Run measureMerge(const std::string& name, const std::vector<std::string>& command, const fs::path& output,
                        int times)
{
    bench::Run run = bench::measureMedian(name, command, times, [&] { fs::remove(output); });
    run.ok = run.ok && fs::exists(output);
    return run;
}

bench::Run measureSplit(const std::string& name, const std::vector<std::string>& command, const fs::path& outDir,
                        std::size_t expectedFiles, int times)
{
    bench::Run run = bench::measureMedian(name, command, times, [&] {
        fs::remove_all(outDir);
        fs::create_directories(outDir);
    });
    run.ok = run.ok && pdfFilesIn(outDir) == expectedFiles;
    return run;
}

void printRuns(const char* title, const std::vector<bench::Run>& runs)
{
    std::printf("%s\n%-9s %9s %10s %12s\n", title, "tool", "wall s", "peak MB", "vs qpdf");
    const bench::Run& qpdf = runs[1];
    for (const bench::Run& run : runs) {
        if (!run.ok) {
            std::printf("%-9s failed (see its messages above)\n", run.name.c_str());
            continue;
        }
        std::printf("%-9s %9.2f %10.1f %11.2fx\n", run.name.c_str(), run.seconds, run.peakMB,
                    qpdf.ok ? run.seconds / qpdf.seconds : 0.0);
    }
    std::printf("\n");
}

bool withinTarget(const std::vector<bench::Run>& runs)
{
    return runs[0].ok && (!runs[1].ok || runs[0].seconds <= runs[1].seconds * 1.3);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--merge") == 0)
        return runTool(PDFToolKind::Merge, argv[2], std::vector<std::string>(argv + 3, argv + argc));
    if (argc == 4 && std::strcmp(argv[1], "--split") == 0)
        return runTool(PDFToolKind::Split, argv[2], {argv[3]});

    int files = 50;
    int pages = 20;
    int splitPages = 1000;
    int times = 3;
    fs::path work;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--files") == 0)
            files = std::max(2, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--pages") == 0)
            pages = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--split-pages") == 0)
            splitPages = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--work") == 0)
            work = argv[i + 1];
        else if (std::strcmp(argv[i], "--runs") == 0)
            times = std::max(1, std::atoi(argv[i + 1]));
    }
    const bool ownWork = work.empty();
    if (ownWork) {
        char pattern[] = "/tmp/merge_split-XXXXXX";
        work = mkdtemp(pattern);
    }
    const fs::path sourceDir = work / "sources";
    fs::create_directories(sourceDir);
    std::vector<std::string> sources;
    for (int i = 0; i < files; ++i) {
        const fs::path path = sourceDir / ("doc" + std::to_string(1000 + i) + ".pdf");
        if (!fs::exists(path) && !writeTextPdf(path, pages, i))
            return 1;
        sources.push_back(path.string());
    }
    const fs::path big = work / ("big" + std::to_string(splitPages) + ".pdf");
    if (!fs::exists(big) && !writeTextPdf(big, splitPages, 0))
        return 1;
    std::printf("merge: %d files of %d pages; split: one file of %d pages (%.1f MB); in %s; median of %d runs\n\n",
                files, pages, splitPages, double(fs::file_size(big)) / 1e6, work.c_str(), times);

    const std::string qpdfTool = bench::envOr("BENCH_QPDF", "/usr/bin/qpdf");
    const std::string pdftkTool = bench::envOr("BENCH_PDFTK", "/usr/bin/pdftk");

    const fs::path merged = work / "merged.pdf";
    std::vector<std::string> ours{bench::selfPath(), "--merge", merged.string()};
    ours.insert(ours.end(), sources.begin(), sources.end());
    std::vector<std::string> qpdf{qpdfTool, "--empty", "--pages"};
    qpdf.insert(qpdf.end(), sources.begin(), sources.end());
    qpdf.insert(qpdf.end(), {"--", merged.string()});
    std::vector<std::string> pdftk{pdftkTool};
    pdftk.insert(pdftk.end(), sources.begin(), sources.end());
    pdftk.insert(pdftk.end(), {"cat", "output", merged.string()});
    const std::vector<bench::Run> mergeRuns{measureMerge("velmora", ours, merged, times),
                                            measureMerge("qpdf", qpdf, merged, times),
                                            measureMerge("pdftk", pdftk, merged, times)};

    const fs::path parts = work / "parts";
    const auto expected = static_cast<std::size_t>(splitPages);
    const std::vector<bench::Run> splitRuns{
        measureSplit("velmora", {bench::selfPath(), "--split", parts.string(), big.string()}, parts, expected, times),
        measureSplit("qpdf", {qpdfTool, "--split-pages", big.string(), (parts / "page-%d.pdf").string()}, parts,
                     expected, times),
        measureSplit("pdftk", {pdftkTool, big.string(), "burst", "output", (parts / "pg_%04d.pdf").string()}, parts,
                     expected, times)};

    printRuns("merge", mergeRuns);
    printRuns("split into single pages", splitRuns);
    const bool mergeOk = withinTarget(mergeRuns);
    const bool splitOk = withinTarget(splitRuns);
    std::printf("targets: merge within 1.3x of qpdf %s; split within 1.3x of qpdf %s\n", mergeOk ? "yes" : "NO",
                splitOk ? "yes" : "NO");
    if (ownWork)
        fs::remove_all(work);
    return mergeOk && splitOk ? 0 : 2;
}
