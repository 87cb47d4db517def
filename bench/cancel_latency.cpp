// How long a job takes to stop once Cancel is pressed: builds and tool jobs
// on large sources, each run through its real dialog (offscreen), with the
// dialog's Cancel button clicked at several points of the job. Prints the
// time from the click to the end of the worker (the dialog's run returns),
// median and maximum per kind; exits 2 when a maximum is above 1 s.
//
//   cancel_latency [--work DIR] [--only KIND]

#include "BenchStandIns.h"
#include "CBuildDialogRunner.h"
#include "CCreatingDestinationPDFFileDlg.h"
#include "CMessageBox.h"
#include "CPDFToolProgressDialog.h"
#include "IBuildFileList.h"
#include "IDestinationExistsPrompt.h"
#include "IPDFSettingsSheet.h"
#include "IPDFToolPage.h"
#include "IPowerService.h"
#include "PdfLib.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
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

// A PDF file of one page that draws an uncompressed image stream of
// `bytes` bytes; the stream's data is a hole in the file (sparse), so the
// file costs no disk and no time to make.
bool writeHugePdf(const fs::path& path, std::uint64_t bytes)
{
    const std::uint64_t width = 16384;
    const std::uint64_t height = bytes / (3 * width);
    const std::uint64_t length = width * height * 3;
    std::vector<std::uint64_t> offsets;
    std::string head = "%PDF-1.4\n";
    auto object = [&](const std::string& body) {
        offsets.push_back(head.size());
        head += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /XObject << /Im1 5 0 "
           "R >> >> >>");
    const std::string content = "q 595 0 0 842 0 0 cm /Im1 Do Q";
    object("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    offsets.push_back(head.size());
    head += "5 0 obj\n<< /Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height "
            + std::to_string(height) + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Length " + std::to_string(length)
            + " >>\nstream\n";
    const std::uint64_t dataStart = head.size();
    std::string tail = "\nendstream\nendobj\n";
    const std::uint64_t xref = dataStart + length + tail.size();
    tail += "xref\n0 6\n0000000000 65535 f \n";
    char line[32];
    for (const std::uint64_t offset : offsets) {
        std::snprintf(line, sizeof line, "%010llu 00000 n \n", static_cast<unsigned long long>(offset));
        tail += line;
    }
    tail += "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << head;
    file.seekp(std::streamoff(dataStart + length));
    file << tail;
    return bool(file);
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
// dialog shows the writing of the document at its close.
struct Point {
    double delay;
    std::string name() const
    {
        if (delay < 0)
            return "at close";
        char text[32];
        std::snprintf(text, sizeof text, "%.1f s", delay);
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

struct Kind {
    std::string name;
    std::vector<Point> points;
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

// A tool job through the tools' progress dialog.
void runTool(PDFToolKind kind, const fs::path& out, const std::vector<fs::path>& sources, CancelPresser& presser)
{
    fs::remove_all(out);
    fs::create_directories(out);
    std::vector<std::string> paths;
    for (const fs::path& source : sources)
        paths.push_back(source.string());
    const bench::BenchPage page = bench::benchPage(kind, out.string(), paths);
    CPDFToolProgressDialog dialog(kind, nullptr);
    presser.start();
    dialog.RunJob(page, true);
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
    fs::path work = fs::temp_directory_path() / ("cancel_latency." + std::to_string(::getpid()));
    std::string only;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--work")
            work = argv[i + 1];
        else if (key == "--only")
            only = argv[i + 1];
    }
    QApplication app(argc, argv);
    // The closing message is answered at once: its box is not the job's time.
    CMessageBox::SetResponderForTesting([](const MessageRequest&) { return MessageReply{MessageResult::Ok, false}; });
    const fs::path src = work / "src";
    const fs::path out = work / "out";
    fs::create_directories(src);
    std::printf("making the sources in %s ...\n", work.c_str());
    std::fflush(stdout);

    std::vector<fs::path> pngs, jpegs;
    for (int k = 0; k < 2; ++k) {
        pngs.push_back(src / ("noise" + std::to_string(k) + ".png"));
        noise(6000, 4000, true, quint32(k + 1)).save(QString::fromStdString(pngs.back().string()), "PNG", 90);
    }
    for (int k = 0; k < 4; ++k) {
        jpegs.push_back(src / ("noise" + std::to_string(k) + ".jpg"));
        noise(6000, 4000, false, quint32(k + 11)).save(QString::fromStdString(jpegs.back().string()), "JPEG", 90);
    }
    const fs::path tiff = src / "pages.tif";
    writeTiff(tiff, 8, 3000, 2000);
    const fs::path huge = src / "huge.pdf";
    writeHugePdf(huge, std::uint64_t(2200) << 20);
    const fs::path pages5000 = src / "pages5000.pdf";
    bench::writeTextPdf(pages5000, 5000, 0, 1);
    const fs::path small = src / "small.pdf";
    bench::writeTextPdf(small, 3, 1, 1);

    const std::vector<Point> timed = {{0.2}, {0.7}, {1.5}, {3.0}};
    const std::vector<Point> closing = {{0.2}, {-1}, {-1}, {-1}};
    auto build = [&](std::vector<fs::path> sources, std::function<void(PDFSettingsSnapshot&)> configure = {}) {
        return [&out, sources, configure](CancelPresser& presser) { runBuild(out, sources, presser, configure); };
    };
    const std::vector<Kind> kinds = {
        {"build PNG 6000x4000 noise (alpha)", timed, build(pngs)},
        {"build JPEG 6000x4000 noise", timed, build(jpegs)},
        {"build multi-page TIFF", timed, build({tiff})},
        {"build with a 2.1 GB source PDF", timed, build({small, huge, small})},
        {"build fast web view", closing,
         build(jpegs, [](PDFSettingsSnapshot& s) { s.OptimizeOptions.OptimizePDFForFastWebViewEnabled = 1; })},
        {"build AES-128", closing,
         build(jpegs,
               [](PDFSettingsSnapshot& s) {
                   s.Security.SecurityLevel = 4;
                   s.Security.UserPasswordEnabled = 1;
                   s.Security.UserPassword = QStringLiteral("secret");
                   s.Security.UserPasswordConfirm = QStringLiteral("secret");
               })},
        {"split 5,000 pages", timed,
         [&](CancelPresser& presser) { runTool(PDFToolKind::Split, out, {pages5000}, presser); }},
        {"merge with a 2.1 GB source PDF", timed,
         [&](CancelPresser& presser) {
             runTool(PDFToolKind::Merge, out, {small, huge, small}, presser);
         }},
    };

    bool over = false;
    std::printf("%-34s %-9s %10s\n", "kind", "pressed", "to end");
    for (const Kind& kind : kinds) {
        if (!only.empty() && kind.name.find(only) == std::string::npos)
            continue;
        std::vector<double> latencies;
        for (const Point& point : kind.points) {
            CancelPresser presser(point, [] {
                if (QWidget* dialog = buildDialog())
                    return dialog;
                for (QWidget* top : QApplication::topLevelWidgets()) {
                    if (top->inherits("CPDFToolProgressDialog") && top->isVisible())
                        return top;
                }
                return static_cast<QWidget*>(nullptr);
            });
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
        if (latencies.empty())
            continue;
        const double worst = *std::max_element(latencies.begin(), latencies.end());
        over = over || worst > 1.0;
        std::printf("%-34s median %.3f s, max %.3f s%s\n", kind.name.c_str(), median(latencies), worst,
                    worst > 1.0 ? "  (above 1 s)" : "");
        std::fflush(stdout);
    }
    CMessageBox::SetResponderForTesting(nullptr);
    fs::remove_all(work);
    return over ? 2 : 0;
}
