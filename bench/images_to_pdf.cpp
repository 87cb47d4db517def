// Benchmark: JPEG files into one PDF, ours against img2pdf and ImageMagick's
// convert on the same files in the same run. Prints wall time, peak memory
// and output size of each, and the ratios. Each converter runs as a child
// process so that its peak memory is its own.
//
//   images_to_pdf [--count N] [--work DIR]
//   images_to_pdf --convert OUT.pdf DIR      (ours alone, used by the above)

#include "PdfLib.h"

#include <jpeglib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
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

// Ours: every JPEG on a page of its own size, as the engine's "Auto Size".
int convert(const std::string& out, const fs::path& dir)
{
    PDF* p = PDF_new();
    try {
        PDF_begin_document(p, out.c_str(), 0, " pagelayout=default ");
        for (const std::string& file : jpegsIn(dir)) {
            const int image = PDF_load_image(p, "jpeg", file.c_str(), 0, "");
            PDF_begin_page(p, 595, 842);
            PDF_fit_image(p, image, 0, 0, " adjustpage  scale 1.00 dpi 0 ");
            PDF_close_image(p, image);
            PDF_end_page(p);
        }
        PDF_close(p);
    } catch (const PdfLibError& error) {
        std::fprintf(stderr, "%s: %s\n", error.apiName().c_str(), error.message().c_str());
        PDF_delete(p);
        return 1;
    }
    PDF_delete(p);
    return 0;
}

struct Run {
    std::string name;
    bool ok = false;
    double seconds = 0;
    double peakMB = 0;
    std::uintmax_t outputBytes = 0;
};

Run measure(const std::string& name, const std::vector<std::string>& command, const std::string& output)
{
    Run run;
    run.name = name;
    fs::remove(output);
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
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && fs::exists(output);
    run.outputBytes = run.ok ? fs::file_size(output) : 0;
    return run;
}

std::string selfPath()
{
    return fs::read_symlink("/proc/self/exe").string();
}

std::string envOr(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--convert") == 0)
        return convert(argv[2], argv[3]);

    int count = 300;
    fs::path work;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--count") == 0)
            count = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--work") == 0)
            work = argv[i + 1];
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

    std::vector<Run> runs;
    const std::string ours = (work / "velmora.pdf").string();
    runs.push_back(measure("velmora", {selfPath(), "--convert", ours, images.string()}, ours));

    const std::string img2pdfOut = (work / "img2pdf.pdf").string();
    std::vector<std::string> img2pdf{envOr("BENCH_PYTHON", "/usr/bin/python3"), "-m", "img2pdf", "-o", img2pdfOut};
    img2pdf.insert(img2pdf.end(), files.begin(), files.end());
    runs.push_back(measure("img2pdf", img2pdf, img2pdfOut));

    const std::string convertOut = (work / "convert.pdf").string();
    std::vector<std::string> magick{envOr("BENCH_CONVERT", "/usr/bin/convert")};
    magick.insert(magick.end(), files.begin(), files.end());
    magick.push_back(convertOut);
    runs.push_back(measure("convert", magick, convertOut));

    std::printf("%-9s %9s %10s %14s %13s %15s\n", "tool", "wall s", "peak MB", "output bytes", "out / input",
                "overhead/page");
    for (const Run& run : runs) {
        if (!run.ok) {
            std::printf("%-9s failed (see its messages above)\n", run.name.c_str());
            continue;
        }
        const double overhead = (double(run.outputBytes) - double(inputBytes)) / count;
        std::printf("%-9s %9.2f %10.1f %14ju %13.4f %13.0f B\n", run.name.c_str(), run.seconds, run.peakMB,
                    run.outputBytes, double(run.outputBytes) / double(inputBytes), overhead);
    }
    const Run& v = runs[0];
    std::printf("\n");
    for (size_t i = 1; i < runs.size(); ++i) {
        if (runs[i].ok && v.ok)
            std::printf("velmora vs %-8s time %.2fx faster, peak memory %.2fx\n", runs[i].name.c_str(),
                        runs[i].seconds / v.seconds, v.peakMB / runs[i].peakMB);
    }
    if (!v.ok)
        return 1;
    const bool faster = !runs[1].ok || v.seconds < runs[1].seconds;
    const bool small = double(v.outputBytes) <= double(inputBytes) * 1.01 + 2048.0 * count;
    const bool lean = v.peakMB < 100;
    std::printf("\ntargets: faster than img2pdf %s; output within 1%% + 2 KB a page %s; peak memory under 100 MB %s\n",
                faster ? "yes" : "NO", small ? "yes" : "NO", lean ? "yes" : "NO");
    if (ownWork)
        fs::remove_all(work);
    return faster && small && lean ? 0 : 2;
}
