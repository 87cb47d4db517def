// How long a job takes to stop once Cancel is pressed: builds and tool jobs
// on large sources, each run through its real dialog (offscreen), with the
// dialog's Cancel button clicked at several points of the job. Prints the
// time from the click to the end of the worker (the dialog's run returns),
// median and maximum per kind; exits 2 when a maximum is above 1 s.
//
//   cancel_latency [--work DIR] [--only KIND]

#include "BenchStandIns.h"
#include "controls/dialogs/CMessageBox.h"
#include "engine/job/CCreatingDestinationPDFFileDlg.h"
#include "engine/job/IBuildFileList.h"
#include "engine/job/IPDFSettingsSheet.h"
#include "engine/naming/IDestinationExistsPrompt.h"
#include "engine/tools/IPDFToolPage.h"
#include "engine/ui/CBuildDialogRunner.h"
#include "pdflib/PdfLib.h"
#include "platform/IPowerService.h"
#include "SparsePdf.h"
#include "tools/CDragDropFileListViewForPDFDocInfoFinderAdvancedFindInFolderList.h"
#include "tools/CPDFToolProgressDialog.h"
#include "tools/CPDFToolsPDFDocInfoFinderAdvancedPropertyPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>

#include <tiffio.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

QImage noise(int width, int height, bool alpha, quint32 seed)
{
    QImage image(width, height, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        random.fillRange(line, int(image.bytesPerLine() / 4));
    }
    if (alpha)
        image.setPixelColor(0, 0, QColor(1, 2, 3, 100));
    return image;
}

bool writeTiff(const fs::path& path, int pages, int width, int height)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (!tiff)
        return false;
    for (int page = 0; page < pages; ++page) {
        const QImage image = noise(width, height, false, quint32(100 + page));
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 64);
        for (int y = 0; y < height; ++y)
            TIFFWriteScanline(tiff, const_cast<uchar*>(image.constScanLine(y)), uint32_t(y), 0);
        TIFFWriteDirectory(tiff);
    }
    TIFFClose(tiff);
    return true;
}

using bench::BenchFileList;
using bench::BenchSheet;
using bench::itemOf;
using bench::NoPower;

QPushButton* buttonOf(QWidget* dialog, const QString& text, const QString& name)
{
    for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
        if (b->text() == text || b->objectName() == name)
            return b;
    }
    return nullptr;
}

bool showsWriting(QWidget* dialog)
{
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->text().startsWith(QStringLiteral("Writing")))
            return true;
    }
    return false;
}

// When Cancel is pressed: after `delay` seconds, or (delay < 0) once the
// dialog shows the writing of the document at its close; never, when
// `delay` is infinite.
struct Point {
    double delay;
    std::string name() const
    {
        if (delay < 0)
            return "at close";
        char text[32];
        std::snprintf(text, sizeof text, "%.2f s", delay);
        return text;
    }
};

// Clicks the dialog's Cancel when the point comes; remembers when.
class CancelPresser
{
public:
    CancelPresser(Point point, std::function<QWidget*()> dialog)
        : m_point(point)
        , m_dialog(std::move(dialog))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }
    void start()
    {
        m_started = Clock::now();
        m_timer.start(2);
    }
    bool pressed() const { return m_pressed; }
    Clock::time_point startedAt() const { return m_started; }
    Clock::time_point pressedAt() const { return m_pressedAt; }

private:
    void tick()
    {
        QWidget* dialog = m_dialog();
        if (!dialog || m_pressed)
            return;
        const double elapsed = std::chrono::duration<double>(Clock::now() - m_started).count();
        if (m_point.delay >= 0 ? elapsed < m_point.delay : !showsWriting(dialog))
            return;
        QPushButton* cancel = buttonOf(dialog, QStringLiteral("Ca&ncel"), QStringLiteral("cancel"));
        if (!cancel)
            return;
        m_pressedAt = Clock::now();
        cancel->click();
        m_pressed = true;
        m_timer.stop();
    }

    Point m_point;
    std::function<QWidget*()> m_dialog;
    QTimer m_timer;
    Clock::time_point m_started;
    Clock::time_point m_pressedAt;
    bool m_pressed = false;
};

QWidget* buildDialog()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->inherits("CCreatingDestinationPDFFileView") && top->isVisible())
            return top;
    }
    return nullptr;
}

// A kind of job. Its presses come at shares of the time the job takes
// alone, measured first, so that each lands while it runs (a share below 0:
// once the dialog shows the writing at the close).
struct Kind {
    std::string name;
    std::vector<double> shares;
    // Runs the job once with `presser` started; returns when it has ended.
    std::function<void(CancelPresser& presser)> run;
};

// A build of `sources` into OUT/out.pdf, "All to One", through its dialog.
void runBuild(const fs::path& out, const std::vector<fs::path>& sources, CancelPresser& presser,
              const std::function<void(PDFSettingsSnapshot&)>& configure = {})
{
    fs::remove_all(out);
    fs::create_directories(out);
    BenchSheet sheet;
    GeneralSettingsValues& general = sheet.snapshot.General;
    general.BuildMode = 1;
    general.DestinationPDFFileNameOptions = 1;
    general.DestinationPDFFileNameString = QStringLiteral("out");
    general.DestinationPDFFilePathOptions = 1;
    general.DestinationPDFFilePathString = QString::fromStdString(out.string());
    general.WhenDestinationPDFFileExistedOptions = ExistsOverwrite;
    general.SkipUnsupportedFile = 1;
    sheet.snapshot.PageOptions.PageSizeStandard_ComboIndex = 0;
    if (configure)
        configure(sheet.snapshot);
    BenchFileList list;
    list.folder = QString::fromStdString(sources.front().parent_path().string());
    for (const fs::path& source : sources)
        list.items.append(itemOf(source));
    NoPower power;
    CCreatingDestinationPDFFileDlg job(&sheet, &list, false);
    job.SetPowerService(&power);
    job.SetSourceSelection(1);
    presser.start();
    CBuildDialogRunner::DoModal(job, nullptr);
}

// A tool job through the tools' progress dialog, writing to `destination`
// (a merge's file, the other tools' folder) in a fresh folder `out`.
void runTool(PDFToolKind kind, const fs::path& out, const fs::path& destination, const std::vector<fs::path>& sources,
             CancelPresser& presser, const std::function<void(ToolJobOptions&)>& configure = {})
{
    fs::remove_all(out);
    fs::create_directories(out);
    std::vector<std::string> paths;
    for (const fs::path& source : sources)
        paths.push_back(source.string());
    bench::BenchPage page = bench::benchPage(kind, destination.string(), paths);
    if (configure)
        configure(page.options);
    CPDFToolProgressDialog dialog(kind, nullptr);
    presser.start();
    dialog.RunJob(page, true);
}

// A tree of `files` files in folders five levels deep, a fifth of them
// copies of `pdf`, the rest small text files; made once.
void makeTree(const fs::path& root, int files, const fs::path& pdf)
{
    if (fs::exists(root / ".done"))
        return;
    for (int i = 0; i < files; ++i) {
        const fs::path folder = root / ("l1-" + std::to_string(i % 5)) / ("l2-" + std::to_string(i / 5 % 5))
                                / ("l3-" + std::to_string(i / 25 % 5)) / ("l4-" + std::to_string(i / 125 % 8));
        fs::create_directories(folder);
        const std::string name = "f" + std::to_string(i);
        if (i % 5 == 0)
            fs::copy_file(pdf, folder / (name + ".pdf"), fs::copy_options::overwrite_existing);
        else
            std::ofstream(folder / (name + ".txt")) << "some text\n";
    }
    std::ofstream(root / ".done") << "";
}

// The document-information finder's page: Find, with subfolders, of a
// title word in `root`, through its progress dialog.
void runFinder(const fs::path& root, CancelPresser& presser)
{
    CPDFToolsPDFDocInfoFinderAdvancedPropertyPage page;
    page.resize(760, 640);
    page.show();
    page.GetFolderListView()->AddFolderIfNew(QString::fromStdString(root.string()));
    page.findChild<QComboBox*>(QStringLiteral("FieldType"))->setCurrentIndex(1);
    page.findChild<QLineEdit*>(QStringLiteral("FindWhat"))->setText(QStringLiteral("saffron"));
    page.findChild<QCheckBox*>(QStringLiteral("LookInSubfolders"))->setChecked(true);
    QApplication::processEvents();
    presser.start();
    page.findChild<QPushButton*>(QStringLiteral("Find"))->click();
    // The listed folder is looked at beside the window first.
    while (page.IsFinding())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The dialog of the job that runs: a build's, a tool's or the finder's.
QWidget* jobDialog()
{
    if (QWidget* dialog = buildDialog())
        return dialog;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if ((top->inherits("CPDFToolProgressDialog") || top->inherits("CPDFDocInfoFinderProgressDialog"))
            && top->isVisible())
            return top;
    }
    return nullptr;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    fs::path work;
    std::string only;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--work")
            work = argv[i + 1];
        else if (key == "--only")
            only = argv[i + 1];
    }
    // A folder of its own is removed at the end; a named one keeps the
    // sources for the next run.
    const bool ownWork = work.empty();
    if (ownWork)
        work = fs::temp_directory_path() / ("cancel_latency." + std::to_string(::getpid()));
    QApplication app(argc, argv);
    // The offscreen platform's notes would break the lines.
    QLoggingCategory::setFilterRules(QStringLiteral("default.warning=false"));
    // The closing message is answered at once: its box is not the job's time.
    CMessageBox::SetResponderForTesting([](const MessageRequest&) { return MessageReply{MessageResult::Ok, false}; });
    const fs::path src = work / "src";
    const fs::path out = work / "out";
    fs::create_directories(src);
    std::printf("making the sources in %s ...\n", work.c_str());
    std::fflush(stdout);
    auto made = [](const fs::path& path) { return fs::exists(path) && fs::file_size(path) > 0; };

    std::vector<fs::path> pngs, jpegs;
    for (int k = 0; k < 2; ++k) {
        pngs.push_back(src / ("noise" + std::to_string(k) + ".png"));
        if (!made(pngs.back()))
            noise(6000, 4000, true, quint32(k + 1)).save(QString::fromStdString(pngs.back().string()), "PNG", 90);
    }
    // Copied as they stand, JPEG files go fast: 24 of them (500 MB) make a
    // job long enough for the early presses.
    for (int k = 0; k < 24; ++k) {
        jpegs.push_back(src / ("noise" + std::to_string(k) + ".jpg"));
        if (!made(jpegs.back()))
            noise(6000, 4000, false, quint32(k + 11)).save(QString::fromStdString(jpegs.back().string()), "JPEG", 90);
    }
    const fs::path tiff = src / "pages.tif";
    if (!made(tiff))
        writeTiff(tiff, 8, 3000, 2000);
    const fs::path huge = src / "huge.pdf";
    if (!made(huge))
        SparsePdf::write(huge.string(), std::uint64_t(2200) << 20);
    const fs::path pages5000 = src / "pages5000.pdf";
    if (!made(pages5000))
        bench::writeTextPdf(pages5000, 5000, 0, 1);
    const fs::path small = src / "small.pdf";
    if (!made(small))
        bench::writeTextPdf(small, 3, 1, 1);
    const fs::path tree = work / "tree";
    makeTree(tree, 150000, small);

    const std::vector<double> spread = {0.1, 0.3, 0.5, 0.7};
    const std::vector<double> closing = {0.1, -1, -1, -1};
    auto build = [&](std::vector<fs::path> sources, std::function<void(PDFSettingsSnapshot&)> configure = {}) {
        return [&out, sources, configure](CancelPresser& presser) { runBuild(out, sources, presser, configure); };
    };
    auto tool = [&](PDFToolKind kind, fs::path destination, std::vector<fs::path> sources,
                    std::function<void(ToolJobOptions&)> configure = {}) {
        return [&out, kind, destination, sources, configure](CancelPresser& presser) {
            runTool(kind, out, destination, sources, presser, configure);
        };
    };
    // The extractor's and remover's pages "from" "to"; the extractor writes
    // one file a page.
    auto pagesFromTo = [](int from, int to) {
        return [from, to](ToolJobOptions& o) {
            o.ExtractMode = 0;
            o.PageRangeMode = 0;
            o.FromPage = from;
            o.ToPage = to;
        };
    };
    const std::vector<Kind> kinds = {
        {"build PNG 6000x4000 noise (alpha)", spread, build(pngs)},
        {"build JPEG 6000x4000 noise", spread, build(jpegs)},
        {"build multi-page TIFF", spread, build({tiff})},
        {"build with a 2.1 GB source PDF", spread, build({small, huge, small})},
        {"build fast web view", closing,
         build(jpegs, [](PDFSettingsSnapshot& s) { s.OptimizeOptions.OptimizePDFForFastWebViewEnabled = 1; })},
        {"build AES-128", spread,
         build(jpegs,
               [](PDFSettingsSnapshot& s) {
                   s.Security.SecurityLevel = 4;
                   s.Security.UserPasswordEnabled = 1;
                   s.Security.UserPassword = QStringLiteral("secret");
                   s.Security.UserPasswordConfirm = QStringLiteral("secret");
               })},
        {"split 5,000 pages", spread, tool(PDFToolKind::Split, out, {pages5000})},
        {"merge with a 2.1 GB source PDF", spread, tool(PDFToolKind::Merge, out / "merged.pdf", {small, huge, small})},
        {"extract 5,000 pages, one a file", spread, tool(PDFToolKind::Extract, out, {pages5000}, pagesFromTo(1, 5000))},
        {"remove a page of 5,000", spread, tool(PDFToolKind::Remove, out, {pages5000}, pagesFromTo(1, 1))},
        {"find in a tree of 150,000 files", spread, [&tree](CancelPresser& presser) { runFinder(tree, presser); }},
    };

    bool missed = false;
    std::printf("%-34s %-9s %10s\n", "kind", "pressed", "to end");
    for (const Kind& kind : kinds) {
        if (!only.empty() && kind.name.find(only) == std::string::npos)
            continue;
        // A short job runs alone twice: its first run, from cold caches, may
        // take twice as long as the later ones.
        double took = std::numeric_limits<double>::infinity();
        for (int run = 0; run < 2 && (run == 0 || took < 10); ++run) {
            CancelPresser alone(Point{std::numeric_limits<double>::infinity()}, jobDialog);
            kind.run(alone);
            took = std::min(took, std::chrono::duration<double>(Clock::now() - alone.startedAt()).count());
        }
        std::printf("%-34s %-9s %9.3f s\n", kind.name.c_str(), "(alone)", took);
        std::vector<double> latencies;
        for (const double share : kind.shares) {
            const Point point{share < 0 ? -1 : share * took};
            CancelPresser presser(point, jobDialog);
            kind.run(presser);
            const Clock::time_point ended = Clock::now();
            if (!presser.pressed()) {
                std::printf("%-34s %-9s %10s\n", kind.name.c_str(), point.name().c_str(), "(ended before)");
                continue;
            }
            const double seconds = std::chrono::duration<double>(ended - presser.pressedAt()).count();
            latencies.push_back(seconds);
            std::printf("%-34s %-9s %9.3f s\n", kind.name.c_str(), point.name().c_str(), seconds);
            std::fflush(stdout);
        }
        if (latencies.empty()) {
            missed = true;
            std::printf("%-34s no press came while the job ran\n", kind.name.c_str());
            continue;
        }
        const double worst = *std::max_element(latencies.begin(), latencies.end());
        missed = missed || worst > 1.0;
        std::printf("%-34s median %.3f s, max %.3f s%s\n", kind.name.c_str(), median(latencies), worst,
                    worst > 1.0 ? "  (above 1 s)" : "");
        std::fflush(stdout);
    }
    CMessageBox::SetResponderForTesting(nullptr);
    fs::remove_all(out);
    if (ownWork)
        fs::remove_all(work);
    return missed ? 2 : 0;
}
