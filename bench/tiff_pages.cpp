// Multi-page TIFF files into one PDF, each page on a page of its own size
// (as a build with "Auto Size" puts them): the PDF layer against tiff2pdf
// on the same file in the same run. Prints seconds per page for files of
// 1,000, 10,000 and 20,000 pages (or the --pages given): the time per page
// should stay flat as the file grows. Runs are interleaved (ours, the peer,
// ours, ...) and the median of --runs (default 3) is shown.
//
//   tiff_pages [--pages N[,N...]] [--runs N] [--work DIR]

#include "BenchProcess.h"
#include "pdflib/PdfLib.h"

#include <tiffio.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// `pages` pages of 64 x 48 8-bit grey, PackBits, each with its own shade.
bool writeTiff(const fs::path& path, int pages)
{
    // Each page becomes a directory of the TIFF file, made from the same 64-byte row buffer, which
    // is filled anew for each of the 48 lines.
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (!tiff)
        return false;
    std::vector<unsigned char> row(64);
    for (int page = 0; page < pages; ++page) {
        TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 64);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 48);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
        // As many rows as the image is high, so each page is a single strip.
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 48);
        // At 72 dots per inch one pixel is one point, so a page measures 64 x 48 points.
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 72.0f);
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 72.0f);
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        for (int y = 0; y < 48; ++y) {
            // The grey value wraps at 256: page 36 starts at 252 and is back at 0 at x = 4 of its
            // first line. The pattern comes round again after 256 pages.
            for (int x = 0; x < 64; ++x)
                row[size_t(x)] = static_cast<unsigned char>((page * 7 + x + y) & 0xFF);
            if (TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0) < 0)
                return false;
        }
        // Ends this page and begins an empty one, which is why every tag is set again inside the
        // loop.
        if (!TIFFWriteDirectory(tiff))
            return false;
    }
    TIFFClose(tiff);
    return true;
}

// Ours: every page through PDF_load_image "page=N", as the build's TIFF loop.
int convert(const char* out, const char* in, int pages)
{
    PDF* p = PDF_new();
    try {
        PDF_begin_document(p, out, 0, "");
        for (int n = 1; n <= pages; ++n) {
            // The file is named anew for each page, counted from 1, so the cost of reaching page n
            // is part of the measured time.
            const int image = PDF_load_image(p, "tiff", in, 0, ("page=" + std::to_string(n)).c_str());
            PDF_begin_page(p, 595, 842);
            PDF_fit_image(p, image, 0, 0, "adjustpage");
            // Closed page by page, so that open images do not pile up over thousands of pages.
            PDF_close_image(p, image);
            PDF_end_page(p);
        }
        // Inside the try, so that an error while the document is finished also ends in exit code
        // 1.
        PDF_close(p);
    } catch (const PdfLibError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        PDF_delete(p);
        return 1;
    }
    PDF_delete(p);
    return 0;
}

// An item that is no number, or is below 1, counts as 1: "1000,x,5" gives 1000, 1 and 5.
std::vector<int> parseCounts(const char* text)
{
    std::vector<int> counts;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ','))
        counts.push_back(std::max(1, std::atoi(item.c_str())));
    return counts;
}

// A failed run is returned at once, so one failure marks the whole row as FAILED. The list is
// taken by value because it gets sorted. With an even number of runs the upper middle one is
// taken: of 4 runs, index 2, the third fastest.
bench::Run median(std::vector<bench::Run> runs)
{
    for (const bench::Run& run : runs) {
        if (!run.ok)
            return run;
    }
    std::sort(runs.begin(), runs.end(), [](const bench::Run& a, const bench::Run& b) { return a.seconds < b.seconds; });
    return runs[runs.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    // The child side of `ours` below: the program starts itself with this option, so that our
    // conversion is measured as a process of its own, like the peer's.
    if (argc == 5 && std::strcmp(argv[1], "--convert") == 0)
        return convert(argv[2], argv[3], std::atoi(argv[4]));

    std::vector<int> counts{1000, 10000, 20000};
    int times = 3;
    fs::path work;
    // Options are read in pairs; an unknown pair is passed over, and so is a last argument without
    // a value.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--pages") == 0)
            counts = parseCounts(argv[i + 1]);
        else if (std::strcmp(argv[i], "--runs") == 0)
            times = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--work") == 0)
            work = argv[i + 1];
    }
    const bool ownWork = work.empty();
    if (ownWork) {
        // mkdtemp writes the name it chose into the pattern, so this has to be a writable array.
        char pattern[] = "/tmp/tiff_pages-XXXXXX";
        work = mkdtemp(pattern);
    }
    fs::create_directories(work);
    const std::string peerTool = bench::envOr("BENCH_TIFF2PDF", "/usr/bin/tiff2pdf");
    std::printf("multi-page TIFF (64 x 48 grey pages) to PDF; median of %d interleaved runs; in %s\n\n", times,
                work.c_str());
    std::printf("%8s  %-9s %9s %12s %9s %10s\n", "pages", "tool", "seconds", "ms per page", "peak MB", "vs peer");
    bool flat = true;
    double firstPerPage = 0;
    for (int pages : counts) {
        const fs::path source = work / ("pages" + std::to_string(pages) + ".tif");
        // A source already in the work folder is used again. Its name holds only the page count,
        // so after a change to writeTiff a kept folder needs to be emptied.
        if (!fs::exists(source) && !writeTiff(source, pages))
            return 1;
        const fs::path out = work / "out.pdf";
        const std::vector<std::string> ours{bench::selfPath(), "--convert", out.string(), source.string(),
                                            std::to_string(pages)};
        const std::vector<std::string> peer{peerTool, "-o", out.string(), source.string()};
        std::vector<bench::Run> ourRuns, peerRuns;
        for (int i = 0; i < times; ++i) {
            // Both tools write to the same path; removing it first makes each run create its file
            // afresh.
            fs::remove(out);
            ourRuns.push_back(bench::measure("velmora", ours));
            fs::remove(out);
            peerRuns.push_back(bench::measure("tiff2pdf", peer));
        }
        const bench::Run a = median(ourRuns);
        const bench::Run b = median(peerRuns);
        for (const bench::Run* run : {&a, &b}) {
            std::printf("%8d  %-9s %9.3f %12.4f %9.1f", pages, run->name.c_str(), run->seconds,
                        1000 * run->seconds / pages, run->peakMB);
            // The ratio stands on our row alone, and only when the peer has a valid time.
            if (run == &a && b.ok)
                std::printf(" %9.2fx", a.seconds / b.seconds);
            std::printf("%s\n", run->ok ? "" : "  FAILED");
        }
        const double perPage = a.seconds / pages;
        // The first count given sets the reference, so --pages should begin with the smallest.
        if (firstPerPage == 0)
            firstPerPage = perPage;
        // With 2 s for the first 1,000 pages the limit is 4 ms per page: 20,000 pages in 70 s (3.5
        // ms) pass. A failed peer drops only the comparison with it; a failed run of ours misses
        // the target.
        flat = flat && a.ok && perPage <= 2 * firstPerPage && (!b.ok || a.seconds <= 2 * b.seconds);
    }
    std::printf("\ntarget: time per page flat (within 2x of the smallest file's) and within 2x of tiff2pdf: %s\n",
                flat ? "yes" : "NO");
    if (ownWork)
        fs::remove_all(work);
    // 0 when the target is met, 2 when it is missed; 1 is left for a source that could not be
    // written.
    return flat ? 0 : 2;
}
