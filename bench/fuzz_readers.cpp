// On-demand fuzzing of the PDF layer's readers: images of every format and
// PDF files, made here, are damaged at random (bits flipped, bytes cut,
// pieces repeated) and loaded, placed and written. Any outcome but a crash
// (or a sanitizer report, in a sanitizer build) is fine; library errors are
// counted.
//
//   fuzz_readers SEED-FOLDER [ITERATIONS] [RANDOM-SEED] [SECONDS]
//
// Stops after ITERATIONS inputs or, when SECONDS is given (not 0), after
// that time, whichever comes first.
//
// SEED-FOLDER holds sound inputs (*.jpg, *.jp2, *.png, *.gif, *.bmp, *.tif,
// *.pdf); bench/fuzz makes a set and runs this on it. The hostile
// structures of the tests (deep page trees, object chains, resources that
// point into the page tree, repeated /Kids, content and filter bombs,
// image headers of gigapixels) are added to them as seeds too.

#include "HostileFiles.h"
#include "pdflib/PdfLib.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string mutate(std::string data, std::mt19937& random)
{
    const int edits = 1 + int(random() % 8);
    for (int i = 0; i < edits && !data.empty(); ++i) {
        const size_t at = random() % data.size();
        switch (random() % 5) {
        case 0: data[at] = char(data[at] ^ (1 << (random() % 8))); break;
        case 1: data[at] = char(random()); break;
        case 2: data.resize(at); break;
        case 3: data.insert(at, data.substr(at, random() % 64)); break;
        default: data.erase(at, random() % 64); break;
        }
    }
    return data;
}

// Loads and places one input; returns true when the library raised an error.
bool exercise(const fs::path& input, const fs::path& output, bool isPdf)
{
    PDF* p = PDF_new();
    bool failed = false;
    try {
        PDF_set_parameter(p, "imagewarning", "false");
        PDF_begin_document(p, output.c_str(), 0, "");
        if (isPdf) {
            const int doc = PDF_open_pdi(p, input.c_str(), "", 0);
            const int pages = doc < 0 ? 0 : int(PDF_get_pdi_value(p, "/Root/Pages/Count", doc, -1, 0));
            if (doc >= 0)
                PDF_get_pdi_parameter(p, "/Info/Title", doc, -1, 0);
            for (int n = 1; n <= pages && n <= 5; ++n) {
                const int page = PDF_open_pdi_page(p, doc, n, "");
                if (page < 0)
                    continue;
                PDF_begin_page(p, 595, 842);
                PDF_fit_pdi_page(p, page, 0, 0, " adjustpage ");
                PDF_end_page(p);
            }
        } else {
            const int image = PDF_load_image(p, "auto", input.c_str(), 0, "");
            PDF_begin_page(p, 595, 842);
            if (image >= 0)
                PDF_fit_image(p, image, 0, 0, "boxsize {595 842} fitmethod meet");
            PDF_end_page(p);
        }
        PDF_close(p);
    } catch (const PdfLibError&) {
        failed = true;
    }
    PDF_delete(p);
    return failed;
}

// Writes the hostile seeds into `folder`.
void addHostileSeeds(const fs::path& folder)
{
    const std::pair<const char*, QByteArray> seeds[] = {
        {"tree-chain.pdf", HostileFiles::pageTreeChain(300)},
        {"object-chain.pdf", HostileFiles::resourceChain(1200)},
        {"into-tree.pdf", HostileFiles::resourcesIntoPageTree()},
        {"kids.pdf", HostileFiles::duplicatedKids(30)},
        {"content-bomb.pdf", HostileFiles::contentBomb(2, 150)},
        {"filters.pdf", HostileFiles::nestedFilters(8)},
        {"huge.tif", HostileFiles::tiffHeader(100000, 100000)},
        {"huge.png", HostileFiles::pngHeader(100000, 100000)},
    };
    for (const auto& [name, bytes] : seeds)
        HostileFiles::write(QString::fromStdString((folder / name).string()), bytes);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SEED-FOLDER [ITERATIONS] [RANDOM-SEED]\n", argv[0]);
        return 2;
    }
    const int iterations = argc > 2 ? std::atoi(argv[2]) : 2000;
    const int seconds = argc > 4 ? std::atoi(argv[4]) : 0;
    const auto start = std::chrono::steady_clock::now();
    std::mt19937 random(argc > 3 ? unsigned(std::atoi(argv[3])) : 1u);
    addHostileSeeds(argv[1]);
    std::vector<fs::path> seeds;
    for (const auto& entry : fs::directory_iterator(argv[1]))
        seeds.push_back(entry.path());
    if (seeds.empty())
        return 2;
    const fs::path work = fs::temp_directory_path() / ("fuzz_readers-" + std::to_string(getpid()));
    fs::create_directories(work);
    int errors = 0;
    int done = 0;
    for (; done < iterations; ++done) {
        if (seconds > 0 && std::chrono::steady_clock::now() - start > std::chrono::seconds(seconds))
            break;
        const fs::path& seed = seeds[random() % seeds.size()];
        const fs::path input = work / ("input" + seed.extension().string());
        std::ofstream(input, std::ios::binary) << mutate(readAll(seed), random);
        errors += exercise(input, work / "out.pdf", seed.extension() == ".pdf") ? 1 : 0;
    }
    fs::remove_all(work);
    std::printf("%d inputs, %d library errors, no crash\n", done, errors);
    return 0;
}
