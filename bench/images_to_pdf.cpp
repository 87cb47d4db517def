// Benchmark: JPEG files into one PDF: our build job against img2pdf (and,
// with --with-convert, ImageMagick's convert) and against `cat` of the same
// files into one file, the floor, in the same interleaved rounds. Every PDF
// is checked with qpdf and its pages counted. Prints the median wall time,
// peak memory and output size of each, and the ratios. Each runs as a child
// process under /usr/bin/time, so that its peak memory is its own.
//
// Ours runs twice a round: plain, and with AES security (128-bit, user and
// owner passwords), which must stay within 5 MB of the plain build's peak
// memory and 1.3 times its time.
//
//   images_to_pdf [--count N] [--runs N] [--with-convert] [--work DIR] [--pages-only]
//                 [--check-first-round-only]
//   images_to_pdf --aes [--count N] [--runs N] [--work DIR] [--pages-only]
//                 (ours plain and with AES only, side by side; BENCH_AES_BEFORE
//                 names another build's images_to_pdf, whose AES build runs
//                 in the same rounds as "aes-before")
//   images_to_pdf --convert OUT.pdf DIR      (ours alone, used by the above)
//   images_to_pdf --convert-aes OUT.pdf DIR  (the same with AES security)

#include "BenchProcess.h"
#include "BenchStandIns.h"
#include "engine/job/CCreatingDestinationPDFFileDlg.h"
#include "engine/job/IBuildFileList.h"
#include "engine/job/IPDFSettingsSheet.h"
#include "engine/naming/IDestinationExistsPrompt.h"
#include "pdflib/PdfLib.h"
#include "platform/IPowerService.h"

#include <jpeglib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Size {
    int width, height, dpi;
};

// Photos, screenshots and A4 scans at 300 dpi.
const Size sizes[] = {{640, 480, 72}, {1600, 1200, 96}, {2480, 3508, 300}, {1280, 960, 72}, {1240, 1754, 150}};

bool writeJpeg(const fs::path& path, const Size& size, unsigned seed)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(size.width);
    info.image_height = JDIMENSION(size.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 85, TRUE);
    info.density_unit = 1;
    info.X_density = info.Y_density = UINT16(size.dpi);
    jpeg_start_compress(&info, TRUE);
    std::mt19937 random(seed);
    std::vector<JSAMPLE> row(size_t(size.width) * 3);
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            const int noise = int(random() % 24);
            row[size_t(x) * 3] = JSAMPLE((x * 255 / size.width + noise + int(seed)) & 255);
            row[size_t(x) * 3 + 1] = JSAMPLE((y * 255 / size.height + noise) & 255);
            row[size_t(x) * 3 + 2] = JSAMPLE(((x + y) / 7 + noise) & 255);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(file) == 0;
}

std::vector<std::string> jpegsIn(const fs::path& dir)
{
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() == ".jpg")
            files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

using bench::BenchFileList;
using bench::BenchSheet;
using bench::NoPower;

// The window side of the build: silent; a message is printed and answered
// with its default.
class QuietView : public IBuildProgress, public IJobPrompts, public IBuildView
{
public:
    void SetFileRange(int) override { }
    void ShowFiles(const ProgressLine&) override { }
    void SetPageRange(int) override { }
    void ShowPages(const ProgressLine&) override { }
    void SetTrayTip(const QString&) override { }
    MessageReply Ask(const MessageRequest& request) override
    {
        messages.append(request.text);
        return {MessageResult::Ok, false};
    }
    void RefreshFileList() override { }
    // Nothing is opened: the run goes on as after a viewer started.
    bool OpenFile(const QString&) override { return true; }
    void RestoreWindows(bool) override { }
    void ShowMainWindowIfHidden() override { }
    void Finish() override { }

    QStringList messages;
};

// Ours: a build through the job object, as the main window runs it: every
// JPEG of the folder, "All to One", each image on a page of its own size
// ("Auto Size"), into OUT.
// The passwords of the AES build.
const char* const kUserPassword = "bench user";
const char* const kOwnerPassword = "bench owner";

int convert(const std::string& out, const fs::path& dir, bool aes)
{
    const fs::path destination(out);
    BenchSheet sheet;
    if (aes) {
        SecurityValues& security = sheet.snapshot.Security;
        security.SecurityLevel = 4;
        security.UserPasswordEnabled = 1;
        security.OwnerPasswordEnabled = 1;
        security.UserPassword = security.UserPasswordConfirm = QString::fromLatin1(kUserPassword);
        security.OwnerPassword = security.OwnerPasswordConfirm = QString::fromLatin1(kOwnerPassword);
    }
    GeneralSettingsValues& general = sheet.snapshot.General;
    general.BuildMode = 1;
    general.DestinationPDFFileNameOptions = 1;
    general.DestinationPDFFileNameString = QString::fromStdString(destination.stem().string());
    general.DestinationPDFFilePathOptions = 1;
    general.DestinationPDFFilePathString = QString::fromStdString(destination.parent_path().string());
    general.WhenDestinationPDFFileExistedOptions = ExistsOverwrite;
    sheet.snapshot.PageOptions.PageSizeStandard_ComboIndex = 0;
    BenchFileList list;
    list.folder = QString::fromStdString(dir.string());
    list.filter = QStringLiteral(".jpg .jpeg ");
    for (const std::string& file : jpegsIn(dir))
        list.items.append(bench::itemOf(file));
    QuietView view;
    NoPower power;
    CCreatingDestinationPDFFileDlg job(&sheet, &list, false);
    job.SetPowerService(&power);
    job.SetView(&view, &view, &view);
    job.SetSourceSelection(1);
    if (!job.OnInitDialog()) {
        std::fprintf(stderr, "%s\n", view.messages.join(QLatin1Char('\n')).toLocal8Bit().constData());
        return 1;
    }
    job.BuildToPdf();
    const bool complete = job.GetConvertedCount() == static_cast<int>(list.items.size());
    if (!complete)
        std::fprintf(stderr, "%s\n", view.messages.join(QLatin1Char('\n')).toLocal8Bit().constData());
    return complete ? 0 : 1;
}

// --pages-only: no output gets qpdf's whole check, which takes minutes a
// file of hundreds of images on a loaded machine; pages are still counted.
bool pagesOnly = false;

// A PDF output: qpdf's check (with `fully` false only that it opens), its
// pages and size.
void checkPdf(bench::Run& run, const std::string& output, long long pages, const std::string& password = {},
              bool fully = true)
{
    if (!fs::exists(output) || (fully && !pagesOnly && !bench::qpdfChecks(output, password))) {
        run.ok = false;
        run.problem = "qpdf --check fails on its output";
        return;
    }
    run.outputBytes = fs::file_size(output);
    run.pages = bench::qpdfPages(output, password);
    if (run.pages != pages) {
        run.ok = false;
        run.problem = "its output has " + std::to_string(run.pages) + " pages";
    }
}

// --aes: our build plain and with AES security, alone in the rounds, so
// that many rounds fit where the slow peers would take minutes. Every
// output is checked whole by qpdf in the first round (the encrypted ones
// with the user password; --pages-only leaves that out), its pages counted
// in the later ones.
int compareAes(const fs::path& work, const fs::path& images, const std::string& ours, const std::string& oursAes,
               long long pages, int times)
{
    const auto removing = [](const std::string& file) { return [file] { fs::remove(file); }; };
    const auto checking = [pages](const std::string& file, const std::string& password) {
        return [file, pages, password](bench::Run& run, bool first) { checkPdf(run, file, pages, password, first); };
    };
    std::vector<bench::Tool> tools{
        {"velmora", {bench::selfPath(), "--convert", ours, images.string()}, removing(ours), checking(ours, {})},
        {"aes",
         {bench::selfPath(), "--convert-aes", oursAes, images.string()},
         removing(oursAes),
         checking(oursAes, kUserPassword)}};
    if (const std::string before = bench::envOr("BENCH_AES_BEFORE", ""); !before.empty()) {
        const std::string beforeOut = (work / "before-aes.pdf").string();
        tools.push_back({"aes-before",
                         {before, "--convert-aes", beforeOut, images.string()},
                         removing(beforeOut),
                         checking(beforeOut, kUserPassword)});
    }
    const bench::Rounds rounds = bench::interleave(tools, times);
    const std::vector<bench::Run>& runs = rounds.median;
    std::printf("\nmedian of %zu interleaved rounds; load average %.2f (%.2f to %.2f)\n", rounds.loads.size(),
                bench::median(rounds.loads), *std::min_element(rounds.loads.begin(), rounds.loads.end()),
                *std::max_element(rounds.loads.begin(), rounds.loads.end()));
    std::printf("%-11s %9s %10s %14s %14s %14s\n", "tool", "wall s", "peak MB", "output bytes", "time/velmora",
                "peak-velmora");
    const bench::Run& v = runs[0];
    for (const bench::Run& run : runs) {
        if (!run.ok) {
            std::printf("%-11s failed: %s\n", run.name.c_str(), run.problem.c_str());
            continue;
        }
        std::printf("%-11s %9.2f %10.1f %14ju %13.2fx %+11.1f MB\n", run.name.c_str(), run.seconds, run.peakMB,
                    run.outputBytes, v.ok ? run.seconds / v.seconds : 0.0, v.ok ? run.peakMB - v.peakMB : 0.0);
    }
    const bench::Run& aes = runs[1];
    if (!v.ok || !aes.ok)
        return 1;
    const bool aesLean = aes.peakMB <= v.peakMB + 5;
    const bool aesFast = aes.seconds <= 1.3 * v.seconds;
    std::printf("\ntargets: AES within 5 MB of the plain build's peak %s and within 1.3x of its time %s\n",
                aesLean ? "yes" : "NO", aesFast ? "yes" : "NO");
    return aesLean && aesFast ? 0 : 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--convert") == 0)
        return convert(argv[2], argv[3], false);
    if (argc == 4 && std::strcmp(argv[1], "--convert-aes") == 0)
        return convert(argv[2], argv[3], true);

    int count = 300;
    int times = 3;
    bool withConvert = false;
    // qpdf's whole check of a file of 900 MB takes minutes on a busy
    // machine: with this, later rounds only count the pages.
    bool checkFirstRoundOnly = false;
    bool aesOnly = false;
    fs::path work;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--with-convert") == 0)
            withConvert = true;
        else if (std::strcmp(argv[i], "--check-first-round-only") == 0)
            checkFirstRoundOnly = true;
        else if (i + 1 < argc && std::strcmp(argv[i], "--count") == 0)
            count = std::max(1, std::atoi(argv[++i]));
        else if (i + 1 < argc && std::strcmp(argv[i], "--runs") == 0)
            times = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--pages-only") == 0)
            pagesOnly = true;
        else if (std::strcmp(argv[i], "--aes") == 0)
            aesOnly = true;
        else if (i + 1 < argc && std::strcmp(argv[i], "--work") == 0)
            work = argv[++i];
    }
    const bool ownWork = work.empty();
    if (ownWork) {
        char pattern[] = "/tmp/images_to_pdf-XXXXXX";
        work = mkdtemp(pattern);
    }
    const fs::path images = work / "images";
    fs::create_directories(images);
    std::uintmax_t inputBytes = 0;
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "img%04d.jpg", i);
        const fs::path path = images / name;
        if (!fs::exists(path) && !writeJpeg(path, sizes[size_t(i) % std::size(sizes)], unsigned(i)))
            return 1;
        inputBytes += fs::file_size(path);
    }
    const std::vector<std::string> files = jpegsIn(images);
    std::printf("%d JPEG files, %.1f MB, in %s\n\n", count, inputBytes / 1e6, images.c_str());

    const long long pages = count;
    const std::string ours = (work / "velmora.pdf").string();
    const std::string oursAes = (work / "velmora-aes.pdf").string();
    if (aesOnly) {
        const int status = compareAes(work, images, ours, oursAes, pages, times);
        if (ownWork)
            fs::remove_all(work);
        return status;
    }
    const std::string img2pdfOut = (work / "img2pdf.pdf").string();
    const std::string convertOut = (work / "convert.pdf").string();
    const std::string catOut = (work / "cat.out").string();
    const auto removing = [](const std::string& file) { return [file] { fs::remove(file); }; };
    const auto checking = [pages, checkFirstRoundOnly](const std::string& file) {
        return [file, pages, checkFirstRoundOnly](bench::Run& run, bool first) {
            checkPdf(run, file, pages, {}, first || !checkFirstRoundOnly);
        };
    };
    std::vector<std::string> img2pdf{bench::envOr("BENCH_PYTHON", "/usr/bin/python3"), "-m", "img2pdf", "-o",
                                     img2pdfOut};
    img2pdf.insert(img2pdf.end(), files.begin(), files.end());
    // The floor: the same bytes copied into one file.
    std::vector<std::string> cat{"sh", "-c", "cat \"$@\" > " + catOut, "cat"};
    cat.insert(cat.end(), files.begin(), files.end());
    std::vector<bench::Tool> tools{
        {"velmora", {bench::selfPath(), "--convert", ours, images.string()}, removing(ours), checking(ours)},
        {"img2pdf", img2pdf, removing(img2pdfOut), checking(img2pdfOut)},
        {"cat", cat, removing(catOut),
         [catOut](bench::Run& run, bool) { run.outputBytes = fs::exists(catOut) ? fs::file_size(catOut) : 0; }},
        {"aes",
         {bench::selfPath(), "--convert-aes", oursAes, images.string()},
         removing(oursAes),
         // qpdf decrypts a block at a time: the whole check, minutes at 1,000
         // images, runs in the first round only.
         [oursAes, pages](bench::Run& run, bool first) { checkPdf(run, oursAes, pages, kUserPassword, first); }}};
    // The program as the file manager starts it: velmora-list writes the
    // list file and runs the program, offscreen, with a profile of its own,
    // the whole process timed, start included. It builds images/images.pdf.
    // BENCH_LIST_BEFORE names another build's velmora-list (which runs the
    // velmora beside it): it runs in the same rounds as one more row,
    // "before", to compare two builds.
    const std::string listOut = (images / "images.pdf").string();
    const fs::path listHome = work / "list-home";
    fs::create_directories(listHome / "runtime");
    fs::permissions(listHome / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    std::vector<std::string> listMode{"env",
                                      "QT_QPA_PLATFORM=offscreen",
                                      "VELMORA_MESSAGES_TO_STDERR=1",
                                      "XDG_CONFIG_HOME=" + (listHome / "config").string(),
                                      "XDG_DATA_HOME=" + (listHome / "data").string(),
                                      "XDG_RUNTIME_DIR=" + (listHome / "runtime").string(),
                                      VELMORA_LIST_PROGRAM,
                                      "all-to-one",
                                      "--"};
    listMode.insert(listMode.end(), files.begin(), files.end());
    // Its output is the same build's as "velmora" (on Letter pages, the
    // default): checked fully in the first round, its pages counted later.
    const auto checkingList = [listOut, pages](bench::Run& run, bool first) {
        checkPdf(run, listOut, pages, {}, first);
    };
    tools.push_back({"list", listMode, removing(listOut), checkingList});
    if (const std::string before = bench::envOr("BENCH_LIST_BEFORE", ""); !before.empty()) {
        std::replace(listMode.begin(), listMode.end(), std::string(VELMORA_LIST_PROGRAM), before);
        tools.push_back({"before", listMode, removing(listOut), checkingList});
    }
    if (withConvert) {
        std::vector<std::string> magick{bench::envOr("BENCH_CONVERT", "/usr/bin/convert")};
        magick.insert(magick.end(), files.begin(), files.end());
        magick.push_back(convertOut);
        tools.push_back({"convert", magick, removing(convertOut), checking(convertOut)});
    }
    const bench::Rounds rounds = bench::interleave(tools, times);
    const std::vector<bench::Run>& runs = rounds.median;

    std::printf("\nmedian of %zu interleaved rounds; load average %.2f\n", rounds.loads.size(),
                bench::median(rounds.loads));
    std::printf("%-9s %9s %10s %14s %13s %15s %9s\n", "tool", "wall s", "peak MB", "output bytes", "out / input",
                "overhead/page", "time/cat");
    const bench::Run& floor = runs[2];
    for (const bench::Run& run : runs) {
        if (!run.ok) {
            std::printf("%-9s failed: %s\n", run.name.c_str(), run.problem.c_str());
            continue;
        }
        const double overhead = (double(run.outputBytes) - double(inputBytes)) / count;
        std::printf("%-9s %9.2f %10.1f %14ju %13.4f %13.0f B %8.2fx\n", run.name.c_str(), run.seconds, run.peakMB,
                    run.outputBytes, double(run.outputBytes) / double(inputBytes), overhead,
                    floor.ok ? run.seconds / floor.seconds : 0.0);
    }
    const bench::Run& v = runs[0];
    std::printf("\n");
    for (size_t i = 1; i < runs.size(); ++i) {
        if (runs[i].ok && v.ok && runs[i].name != "aes" && runs[i].name != "list" && runs[i].name != "before")
            std::printf("velmora vs %-8s time %.2fx, peak memory %.2fx\n", runs[i].name.c_str(),
                        v.seconds / runs[i].seconds, v.peakMB / runs[i].peakMB);
    }
    if (ownWork)
        fs::remove_all(work);
    if (!v.ok)
        return 1;
    const bool nearCat = !floor.ok || v.seconds <= 1.5 * floor.seconds;
    const bool faster = !runs[1].ok || v.seconds < runs[1].seconds;
    const bool small = double(v.outputBytes) <= double(inputBytes) * 1.01 + 2048.0 * count;
    const bool lean = v.peakMB < 40;
    const bench::Run& aes = runs[3];
    const bool aesLean = aes.ok && aes.peakMB <= v.peakMB + 5;
    const bool aesFast = aes.ok && aes.seconds <= 1.3 * v.seconds;
    const bench::Run& list = runs[4];
    const bool listNearCat = list.ok && (!floor.ok || list.seconds <= 1.5 * floor.seconds);
    if (runs.size() > 5 && runs[5].name == "before" && runs[5].ok && list.ok)
        std::printf("list vs before: time %.2fx, peak memory %+.1f MB\n", list.seconds / runs[5].seconds,
                    list.peakMB - runs[5].peakMB);
    if (aes.ok)
        std::printf("aes vs velmora: time %.2fx, peak memory %+.1f MB\n", aes.seconds / v.seconds,
                    aes.peakMB - v.peakMB);
    std::printf("\ntargets: within 1.5x of cat %s; faster than img2pdf %s; output within 1%% + 2 KB a page %s; "
                "peak memory under 40 MB %s; AES within 5 MB of its peak %s and 1.3x of its time %s; "
                "list mode, start included, within 1.5x of cat %s\n",
                nearCat ? "yes" : "NO", faster ? "yes" : "NO", small ? "yes" : "NO", lean ? "yes" : "NO",
                aesLean ? "yes" : "NO", aesFast ? "yes" : "NO", listNearCat ? "yes" : "NO");
    return nearCat && faster && small && lean && aesLean && aesFast && listNearCat ? 0 : 2;
}
