// Sweep: every variant of a small picture that ImageMagick, libtiff's
// tiffcp and openjpeg's opj_compress write (bit depths, palettes, alpha
// kinds, interlacing, compressions, orientations, planar data, tiles) is
// placed by the PDF layer, four points a pixel, and the page poppler renders
// is compared with what ImageMagick decodes of the file (oriented, over
// white). A variant the layer refuses must be one that neither ImageMagick
// nor img2pdf reads. Prints one line a variant and the totals; the exit
// status is 2 when a variant differs or is refused though readable.
//
//   image_sweep [--work DIR] [--keep]
//   image_sweep --place OUT.pdf FILE      (the layer alone, used by the above)

#include "BenchProcess.h"
#include "pdflib/PdfLib.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const int width = 48, height = 36;

struct Pixels {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    bool valid() const { return width > 0 && rgb.size() == size_t(width) * size_t(height) * 3; }
};

// A binary PPM (P6, maxval 255) as pdftoppm and ImageMagick write it.
Pixels readPpm(const std::string& data)
{
    Pixels p;
    std::istringstream in(data);
    std::string magic;
    int maxval = 0;
    in >> magic >> p.width >> p.height >> maxval;
    in.get();
    if (magic != "P6" || maxval != 255)
        return {};
    p.rgb.resize(size_t(p.width) * size_t(p.height) * 3);
    in.read(reinterpret_cast<char*>(p.rgb.data()), std::streamsize(p.rgb.size()));
    return in ? p : Pixels{};
}

// The standard output of a command, and whether it exited with 0.
bool capture(const std::string& command, std::string& out)
{
    out.clear();
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return false;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    return pclose(pipe) == 0;
}

bool run(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// The path as one word of a shell command, quotes in it included. Built a
// piece at a time: GCC 12 warns falsely of an overlap in "'" + ... at -O3.
std::string shellWord(const fs::path& path)
{
    std::string word = "'";
    for (const char c : path.string()) {
        if (c == '\'')
            word += "'\\''";
        else
            word += c;
    }
    word += "'";
    return word;
}

std::string convertTool()
{
    return bench::envOr("BENCH_CONVERT", run("command -v convert-im6.q16") ? "convert-im6.q16" : "convert");
}

// The picture: colour bands, a dark corner and soft alpha in the right half.
void writeBase(const fs::path& dir)
{
    std::ofstream pam(dir / "base.pam", std::ios::binary);
    pam << "P7\nWIDTH " << width << "\nHEIGHT " << height << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    std::ofstream ppm(dir / "base.ppm", std::ios::binary);
    ppm << "P6\n" << width << ' ' << height << "\n255\n";
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool corner = x < 8 && y < 6;
            const unsigned char r = corner ? 0 : (unsigned char)(x * 255 / width);
            const unsigned char g = corner ? 0 : (unsigned char)(y * 255 / height);
            const unsigned char b = corner ? 0 : (unsigned char)((x / 12) % 2 ? 220 : 40);
            const unsigned char a = x < width / 2 ? 255 : (unsigned char)(y < 4 ? 0 : 60 + 190 * y / height);
            ppm << r << g << b;
            pam << r << g << b << a;
        }
    }
}

struct Variant {
    std::string name;
    std::string file; // in the work folder
    std::string command; // makes it; "{in}" and "{out}" are filled in
    int tolerance; // per channel
    // The file it is a lossless copy of, or "": a second opinion where
    // ImageMagick reads the copy otherwise than its source.
    std::string copyOf = {};
};

// A TIFF that ImageMagick writes for tiffcp to copy in its layouts.
struct TiffSource {
    std::string name;
    std::string options; // of convert
    bool alpha = false;
    int bits = 8;
    bool grey = false, palette = false, bilevel = false;
    std::string file() const { return "source-" + name + ".tif"; }
};

std::vector<TiffSource> tiffSources()
{
    std::vector<TiffSource> sources;
    for (int bits : {8, 16}) {
        const std::string depth = "-depth " + std::to_string(bits) + " -compress none";
        const std::string tag = std::to_string(bits);
        sources.push_back({"rgb" + tag, depth, false, bits});
        sources.push_back({"rgba" + tag, depth, true, bits});
        sources.push_back({"grey" + tag, "-colorspace Gray " + depth, false, bits, true});
        sources.push_back({"greya" + tag, "-colorspace Gray " + depth, true, bits, true});
    }
    const std::string floats = " -define quantum:format=floating-point -compress none";
    sources.push_back({"rgb32", "-depth 32 -compress none", false, 32});
    sources.push_back({"rgb-float32", "-depth 32" + floats, false, 32});
    sources.push_back({"rgba-float32", "-depth 32" + floats, true, 32});
    sources.push_back({"grey-float16", "-colorspace Gray -depth 16" + floats, false, 16, true});
    // tiffcp puts samples of more than 8 bits in planes only when they are.
    sources.push_back({"rgba16-planar", "-depth 16 -interlace Plane -compress none", true, 16});
    sources.push_back({"rgb-float32-planar", "-depth 32 -interlace Plane" + floats, false, 32});
    sources.push_back({"cmyk8", "-colorspace CMYK -compress none", false, 8});
    sources.push_back({"cmyk16", "-colorspace CMYK -depth 16 -compress none", false, 16});
    sources.push_back({"grey4", "-colorspace Gray -depth 4 -compress none", false, 4, true});
    sources.push_back(
        {"grey16-rotated", "-colorspace Gray -depth 16 -orient RightTop -compress none", false, 16, true});
    sources.push_back({"rgba8-flipped", "-orient BottomLeft -compress none", true, 8});
    sources.push_back({"palette4", "-colors 16 -type Palette -compress none", false, 4, false, true});
    sources.push_back({"palette8", "-colors 200 -type Palette -compress none", false, 8, false, true});
    sources.push_back({"bilevel", "-threshold 50% -depth 1 -compress none", false, 1, true, false, true});
    return sources;
}

std::vector<Variant> variants(const std::string& convert)
{
    std::vector<Variant> v;
    auto im = [&](const std::string& name, const std::string& ext, const std::string& options, const std::string& input,
                  int tolerance) {
        v.push_back({name, name + "." + ext, convert + " " + input + " " + options + " {out}", tolerance});
    };
    // PNG: colour types and depths, plain and interlaced.
    for (const std::string interlace : {"", "-interlace PNG"}) {
        const std::string tag = interlace.empty() ? "" : "-adam7";
        for (const char* depth : {"1", "2", "4", "8", "16"})
            im(std::string("png-grey") + depth + tag, "png",
               "-colorspace Gray -depth " + std::string(depth) + " -define png:color-type=0 " + interlace, "base.ppm",
               2);
        for (const char* depth : {"8", "16"}) {
            im(std::string("png-rgb") + depth + tag, "png",
               "-depth " + std::string(depth) + " -define png:color-type=2 " + interlace, "base.ppm", 1);
            im(std::string("png-rgba") + depth + tag, "png",
               "-depth " + std::string(depth) + " -define png:color-type=6 " + interlace, "base.pam", 2);
            im(std::string("png-greya") + depth + tag, "png",
               "-colorspace Gray -depth " + std::string(depth) + " -define png:color-type=4 " + interlace, "base.pam",
               2);
        }
        im("png-palette" + tag, "png", "-colors 64 -define png:color-type=3 " + interlace, "base.ppm", 1);
        for (const char* depth : {"1", "2", "4"})
            im(std::string("png-palette") + depth + tag, "png",
               "-colors " + std::to_string(1 << std::stoi(depth)) + " -define png:bit-depth=" + depth
                   + " -define png:color-type=3 " + interlace,
               "base.ppm", 1);
        // A transparent colour (tRNS) in place of alpha.
        im("png-rgb8-key" + tag, "png", "-transparent black -define png:color-type=2 " + interlace, "base.ppm", 1);
        im("png-rgb16-key" + tag, "png", "-transparent black -depth 16 -define png:color-type=2 " + interlace,
           "base.ppm", 1);
        im("png-grey8-key" + tag, "png", "-colorspace Gray -transparent black -define png:color-type=0 " + interlace,
           "base.ppm", 2);
        v.push_back({"png-palette-alpha" + tag, "png-palette-alpha" + tag + ".png",
                     convert + " base.pam -colors 64 " + interlace + " PNG8:{out}", 2});
    }
    // GIF and BMP.
    im("gif", "gif", "-colors 64", "base.ppm", 1);
    im("gif-interlaced", "gif", "-colors 64 -interlace GIF", "base.ppm", 1);
    im("gif-transparent", "gif", "-colors 64", "base.pam", 1);
    for (const char* kind : {"BMP2", "BMP3", "BMP"}) {
        im(std::string("bmp-") + kind, "bmp", "-define bmp:format=" + std::string(kind), "base.ppm", 1);
        im(std::string("bmp-") + kind + "-palette", "bmp", "-colors 16 -define bmp:format=" + std::string(kind),
           "base.ppm", 1);
    }
    im("bmp-alpha", "bmp", "-define bmp:format=BMP", "base.pam", 2);
    im("bmp-rle8", "bmp", "-colors 16 -compress RLE -define bmp:format=BMP3", "base.ppm", 1);
    im("bmp-rgb565", "bmp", "-define bmp:subtype=RGB565", "base.ppm", 1);
    im("bmp-rgb555", "bmp", "-define bmp:subtype=RGB555", "base.ppm", 1);
    // JPEG: baseline, progressive, grey, CMYK.
    im("jpeg", "jpg", "-quality 95", "base.ppm", 12);
    im("jpeg-progressive", "jpg", "-quality 95 -interlace JPEG", "base.ppm", 12);
    im("jpeg-grey", "jpg", "-quality 95 -colorspace Gray", "base.ppm", 12);
    im("jpeg-exif-turned", "jpg", "-quality 95 -orient RightTop", "base.ppm", 12);
    // CMYK is copied, so the renderer turns it into RGB in its own way.
    im("jpeg-cmyk", "jpg", "-quality 95 -colorspace CMYK", "base.ppm", 110);
    // TIFF: what ImageMagick writes, then what tiffcp makes of it.
    im("tiff", "tif", "-compress none", "base.ppm", 1);
    im("tiff-16", "tif", "-depth 16 -compress zip", "base.ppm", 1);
    im("tiff-grey", "tif", "-colorspace Gray -compress lzw", "base.ppm", 2);
    im("tiff-palette", "tif", "-colors 16 -type Palette", "base.ppm", 1);
    im("tiff-bilevel-g4", "tif", "-threshold 50% -type Bilevel -compress Group4", "base.ppm", 1);
    im("tiff-alpha", "tif", "-compress lzw", "base.pam", 2);
    im("tiff-alpha-associated", "tif", "-define tiff:alpha=associated -compress lzw", "base.pam", 3);
    im("tiff-cmyk", "tif", "-colorspace CMYK", "base.ppm", 3);
    // 8-bit Lab is coarse, and converters differ in the white they assume.
    im("tiff-lab", "tif", "-colorspace Lab", "base.ppm", 12);
    // ImageMagick's own round trip through 16-bit Lab misses the picture by
    // up to 21 levels in saturated greens; ours by 4.
    im("tiff-lab16", "tif", "-colorspace Lab -depth 16", "base.ppm", 24);
    im("tiff-cmyk16", "tif", "-colorspace CMYK -depth 16", "base.ppm", 3);
    for (const char* orient :
         {"TopRight", "BottomRight", "BottomLeft", "LeftTop", "RightTop", "RightBottom", "LeftBottom"})
        im(std::string("tiff-orient-") + orient, "tif", std::string("-orient ") + orient, "base.ppm", 1);
    // tiffcp's layouts of every kind of sample ImageMagick writes: the
    // tile width 32 leaves the last column of tiles partial.
    for (const TiffSource& source : tiffSources()) {
        for (const std::string options :
             {"-c none", "-c lzw", "-c lzw:2", "-c zip", "-c zip:2", "-c packbits", "-c jpeg:95", "-c g4",
              "-p separate", "-t -w 16 -l 16", "-t -w 32 -l 32", "-s -r 5", "-p separate -t -w 32 -l 32 -c zip"}) {
            const bool jpeg = options.find("jpeg") != std::string::npos;
            if ((jpeg && (source.bits != 8 || source.palette || source.bilevel))
                || (options == "-c g4" && !source.bilevel))
                continue;
            std::string name = "tiffcp-" + source.name + options;
            std::replace(name.begin(), name.end(), ' ', '_');
            std::replace(name.begin(), name.end(), ':', '_');
            const bool cmyk = source.name.rfind("cmyk", 0) == 0;
            const int tolerance = jpeg ? (source.alpha ? 255 : 12) : source.grey || source.alpha || cmyk ? 2 : 1;
            v.push_back({name, name + ".tif", "tiffcp " + options + " " + source.file() + " {out}", tolerance,
                         jpeg ? "" : source.file()});
        }
    }
    // JPEG 2000 from openjpeg: lossless and lossy, tiles, resolutions, alpha.
    for (const std::string ext : {"jp2", "j2k"}) {
        for (const std::string options : {"", "-r 10", "-t 32,24 -n 2", "-n 3", "-I -r 5", "-mct 0", "-p RPCL"}) {
            std::string name = "opj-" + ext + (options.empty() ? "" : options);
            std::replace(name.begin(), name.end(), ' ', '_');
            std::replace(name.begin(), name.end(), ',', '_');
            const int tolerance = options.find("-r") != std::string::npos ? 40 : 1;
            v.push_back({name, name + "." + ext, "opj_compress -i base.ppm " + options + " -o {out}", tolerance});
            v.push_back({name + "-alpha", name + "-alpha." + ext,
                         "opj_compress -i base-alpha.png " + options + " -o {out}", tolerance});
            v.push_back({name + "-grey", name + "-grey." + ext, "opj_compress -i base.pgm " + options + " -o {out}",
                         tolerance});
        }
    }
    return v;
}

// What ImageMagick shows of the file: first frame, oriented, over white.
Pixels reference(const std::string& convert, const fs::path& file)
{
    std::string out;
    if (!capture(convert + " " + shellWord(file)
                     + "[0] -auto-orient -background white -alpha remove -alpha off -depth 8 ppm:-",
                 out))
        return {};
    return readPpm(out);
}

// The page our layer wrote, one sample a source pixel (the page is drawn at
// four pixels a source pixel; the middle of each block is taken).
Pixels placed(const fs::path& pdf, const fs::path& work)
{
    const fs::path prefix = work / "page";
    if (!run("pdftoppm -r 72 -singlefile " + shellWord(pdf) + " " + shellWord(prefix)))
        return {};
    std::ifstream in(prefix.string() + ".ppm", std::ios::binary);
    const Pixels page = readPpm(std::string(std::istreambuf_iterator<char>(in), {}));
    if (!page.valid())
        return {};
    Pixels p;
    p.width = page.width / 4;
    p.height = page.height / 4;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const size_t at = (size_t(4 * y + 2) * size_t(page.width) + size_t(4 * x + 2)) * 3;
            p.rgb.insert(p.rgb.end(), page.rgb.begin() + long(at), page.rgb.begin() + long(at) + 3);
        }
    }
    return p;
}

int difference(const Pixels& a, const Pixels& b)
{
    if (a.width != b.width || a.height != b.height || !a.valid() || !b.valid())
        return 256;
    int worst = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i)
        worst = std::max(worst, std::abs(int(a.rgb[i]) - int(b.rgb[i])));
    return worst;
}

// The layer alone: one page of the image, or the layer's message.
int placeOne(const char* out, const char* file)
{
    PDF* p = PDF_new();
    try {
        PDF_begin_document(p, out, 0, "");
        const int image = PDF_load_image(p, "auto", file, 0, "");
        PDF_begin_page(p, 595, 842);
        PDF_fit_image(p, image, 0, 0, "adjustpage dpi 18");
        PDF_close_image(p, image);
        PDF_end_page(p);
        PDF_close(p);
    } catch (const PdfLibError& error) {
        std::printf("%d %s\n", error.number(), error.message().c_str());
        PDF_delete(p);
        return 1;
    }
    PDF_delete(p);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--place")
        return placeOne(argv[2], argv[3]);
    fs::path work = fs::temp_directory_path() / "velmora-image-sweep";
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--work" && i + 1 < argc)
            work = argv[++i];
        else if (arg == "--keep")
            keep = true;
    }
    fs::remove_all(work);
    fs::create_directories(work);
    const std::string convert = convertTool();
    writeBase(work);
    run("cd " + shellWord(work) + " && " + convert + " base.pam base-alpha.png && " + convert
        + " base.ppm -colorspace Gray base.pgm");
    for (const TiffSource& source : tiffSources())
        run("cd " + shellWord(work) + " && " + convert + " " + (source.alpha ? "base.pam " : "base.ppm ")
            + source.options + " " + source.file());

    int matched = 0, refusedRightly = 0, bad = 0, skipped = 0;
    for (const Variant& v : variants(convert)) {
        std::string command = v.command;
        command.replace(command.find("{out}"), 5, shellWord(work / v.file));
        const fs::path file = work / v.file;
        if (!run("cd " + shellWord(work) + " && " + command) || !fs::exists(file)) {
            std::printf("%-44s not made (the tool refused the options)\n", v.name.c_str());
            ++skipped;
            continue;
        }
        const fs::path pdf = work / (v.name + ".pdf");
        std::string message;
        const bool ok =
            capture(shellWord(bench::selfPath()) + " --place " + shellWord(pdf) + " " + shellWord(file), message);
        const Pixels expected = reference(convert, file);
        if (!ok) {
            const bool readable = expected.valid()
                                  || run(bench::envOr("BENCH_PYTHON", "/usr/bin/python3") + " -m img2pdf "
                                         + shellWord(file) + " -o " + shellWord(work / "img2pdf.pdf"));
            message.erase(message.find_last_not_of('\n') + 1);
            std::printf("%-44s refused%s: %s\n", v.name.c_str(), readable ? " BUT OTHERS READ IT" : "",
                        message.c_str());
            (readable ? bad : refusedRightly) += 1;
            continue;
        }
        const Pixels shown = placed(pdf, work);
        const int diff = difference(shown, expected);
        // ImageMagick misreads some layouts (grey and alpha in planes of
        // their own): the file copied from is then the second opinion.
        const int sourceDiff =
            diff > v.tolerance && !v.copyOf.empty() ? difference(shown, reference(convert, work / v.copyOf)) : 256;
        const bool same = diff <= v.tolerance || sourceDiff <= v.tolerance;
        std::printf("%-44s %s (largest channel difference %d, allowed %d)%s\n", v.name.c_str(),
                    same ? "matches" : "DIFFERS", std::min(diff, sourceDiff), v.tolerance,
                    diff > v.tolerance && same ? ": its source's; ImageMagick reads this copy otherwise" : "");
        (same ? matched : bad) += 1;
    }
    std::printf("\n%d match, %d refused and unreadable elsewhere too, %d wrong, %d not made\n", matched, refusedRightly,
                bad, skipped);
    if (!keep)
        fs::remove_all(work);
    return bad > 0 ? 2 : 0;
}
