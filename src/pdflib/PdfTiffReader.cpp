// TIFF pages through libtiff. Bilevel CCITT G4 (and G3 1-D) pages with one
// strip keep their compressed data (CCITTFaxDecode); 8-bit grey, RGB and
// palette pages are read line by line; other grey, RGB and CMYK pages of 8
// to 32 bits or floats (strips or tiles, planar or not, with or without an
// alpha sample) and CIELab pages (turned into sRGB) a band at a time by our
// own reader; everything else through libtiff's RGBA interface a band of
// strips or tiles at a time. Alpha becomes a mask. Every mode keeps the rows
// in the order the file stores them: the page's Orientation is applied when
// the image is placed. Each page is decoded once when it is loaded, so that
// a damaged file is refused then, and again when the PDF is written; a page
// above the pixel budget is refused from its header. Errors go to a handler
// of the open file, never to libtiff's process-wide one.
//
// A page is found by its directory's offset: remembered for the files read
// last (by path and stamp) when a page is loaded, and kept with the page for
// the write, so that page N costs the same as page 1 and a file of many
// pages is not walked from its first directory for each of them. libtiff is
// then handed the file with that directory as its first. The file read last
// stays open, so that the next page, the usual one, is its next directory.

#include "pdflib/PdfImageSource_p.h"

#include "pdflib/PdfDocument_p.h"
#include "pdflib/PdfFileStamp_p.h"
#include "pdflib/PdfInputFile_p.h"

#include "platform/CTiffLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const CTiffLibrary& libtiff()
{
    return CTiffLibrary::Calls();
}

enum class Mode { CcittCopy, Bilevel, Direct, Palette, Samples, Lab, Rgba };

struct Page {
    std::string path;
    int page = 1; // 1-based
    std::uint64_t offset = 0; // of the page's directory
    std::uint32_t width = 0, height = 0;
    int bitsPerSample = 1, samples = 1, photometric = 0, compression = 1;
    int orientation = 1; // as the file records it, applied when the image is placed
    Mode mode = Mode::Rgba;
    // Samples mode: samples are floats; the last sample is alpha
    // (premultiplied when `associated`); samples of more than 8 bits are
    // written with 16 bits when `wide`.
    bool floats = false, alphaSample = false, associated = false, wide = false;
    bool alpha = false; // RGBA and Samples modes: the page has alpha below opaque
    bool gray = false; // RGBA mode: the page is grey
};

int handleError(TIFF*, void* userData, const char* module, const char* format, va_list arguments)
{
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    auto* message = static_cast<std::string*>(userData);
    if (message->empty())
        *message = std::string(module ? module : "libtiff") + ": " + text;
    return 1;
}

int ignoreWarning(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

// Directory offsets of the TIFF files read last, by path and stamp. Shared
// by the library objects of the process: the pages of one file are often
// loaded by one object each.
class DirectoryIndex
{
public:
    static DirectoryIndex& shared()
    {
        static DirectoryIndex index;
        return index;
    }

    // The known directory of the file with `key` closest to (at or before)
    // directory `wanted` (0-based): its number and offset. False when none
    // is known.
    bool closest(const std::string& key, std::size_t wanted, std::size_t& number, std::uint64_t& offset)
    {
        std::lock_guard lock(m_mutex);
        for (auto entry = m_files.begin(); entry != m_files.end(); ++entry) {
            if (entry->first != key || entry->second.empty())
                continue;
            m_files.splice(m_files.begin(), m_files, entry);
            number = std::min(wanted, entry->second.size() - 1);
            offset = entry->second[number];
            return true;
        }
        return false;
    }

    // Offsets learnt by a walk: `offsets[i]` is that of directory `first + i`.
    void learn(const std::string& key, std::size_t first, const std::vector<std::uint64_t>& offsets)
    {
        std::lock_guard lock(m_mutex);
        auto entry = m_files.begin();
        while (entry != m_files.end() && entry->first != key)
            ++entry;
        if (entry == m_files.end()) {
            m_files.emplace_front(key, std::vector<std::uint64_t>());
            if (m_files.size() > Files)
                m_files.pop_back();
            entry = m_files.begin();
        }
        auto& known = entry->second;
        if (first <= known.size() && first + offsets.size() > known.size())
            known.insert(known.end(), offsets.begin() + std::ptrdiff_t(known.size() - first), offsets.end());
    }

private:
    static constexpr std::size_t Files = 8;
    std::mutex m_mutex;
    std::list<std::pair<std::string, std::vector<std::uint64_t>>> m_files;
};

// The file as libtiff reads it, through our own descriptor: a file whose
// header names `first` as its first directory when `first` is not 0, so
// that libtiff starts at a page without walking (or counting, as its own
// TIFFSetSubDirectory does) the directories before it.
struct TiffFile {
    int fd = -1;
    std::uint64_t size = 0;
    std::uint64_t position = 0;
    std::string header; // the patched first bytes, or empty

    TiffFile(const std::string& path, std::uint64_t first)
        : fd(PdfInputFile::openRegular(path))
    {
        struct stat info {
        };
        size = ::fstat(fd, &info) == 0 ? std::uint64_t(info.st_size) : 0;
        char head[16] = {};
        const ssize_t got = ::pread(fd, head, sizeof head, 0);
        if (first == 0 || got < 8 || (head[0] != head[1]) || (head[0] != 'I' && head[0] != 'M'))
            return;
        const bool little = head[0] == 'I';
        const bool big = (little ? head[2] : head[3]) == 43;
        const int at = big ? 8 : 4, width = big ? 8 : 4;
        if (got < at + width || (!big && first > 0xFFFFFFFFu))
            return;
        header.assign(head, size_t(at) + size_t(width));
        for (int i = 0; i < width; ++i)
            header[size_t(at) + size_t(little ? i : width - 1 - i)] = char((first >> (8 * i)) & 0xFF);
    }

    // The stamp of the open file now, "" when it cannot be had.
    std::string stampNow() const
    {
        struct stat info {
        };
        return ::fstat(fd, &info) == 0 ? pdfFileStamp(info) : std::string();
    }

    static tmsize_t read(thandle_t handle, void* buffer, tmsize_t length)
    {
        auto* file = static_cast<TiffFile*>(handle);
        const ssize_t got = ::pread(file->fd, buffer, size_t(length), off_t(file->position));
        if (got <= 0)
            return got;
        for (std::uint64_t i = file->position; i < file->header.size() && i < file->position + std::uint64_t(got); ++i)
            static_cast<char*>(buffer)[i - file->position] = file->header[i];
        file->position += std::uint64_t(got);
        return got;
    }
    static tmsize_t write(thandle_t, void*, tmsize_t) { return -1; }
    static toff_t seek(thandle_t handle, toff_t offset, int whence)
    {
        auto* file = static_cast<TiffFile*>(handle);
        file->position = whence == SEEK_SET   ? offset
                         : whence == SEEK_CUR ? file->position + offset
                                              : file->size + offset;
        return file->position;
    }
    static int close(thandle_t) { return 0; }
    static toff_t sizeOf(thandle_t handle) { return static_cast<TiffFile*>(handle)->size; }
    static int map(thandle_t, void**, toff_t*) { return 0; }
    static void unmap(thandle_t, void*, toff_t) { }

    ~TiffFile() { ::close(fd); }
};

// An open TIFF file on its page, with its own error messages.
class Tiff
{
public:
    // Opens page `page` of `path`: at the directory `offset` when known
    // (not 0), else through the shared index of the file with `stamp`.
    Tiff(const std::string& path, const std::string& stamp, int page, std::uint64_t offset = 0)
        : m_path(path)
    {
        if (page < 1)
            noPage(page);
        const std::string key = path + '\n' + stamp;
        std::size_t number = std::size_t(page - 1);
        if (offset == 0 && !DirectoryIndex::shared().closest(key, std::size_t(page - 1), number, offset))
            number = 0;
        m_file = std::make_unique<TiffFile>(path, number > 0 || offset != 0 ? offset : 0);
        if (!CTiffLibrary::Get())
            pdfFail(PdfErrImageUnknown, PdfLibError::Category::Unsupported,
                    "TIFF file \"" + path + "\" cannot be read: " + CTiffLibrary::kFileName + " cannot be loaded",
                    path);
        TIFFOpenOptions* options = libtiff().TIFFOpenOptionsAlloc();
        libtiff().TIFFOpenOptionsSetErrorHandlerExtR(options, handleError, &m_error);
        libtiff().TIFFOpenOptionsSetWarningHandlerExtR(options, ignoreWarning, nullptr);
        m_tiff.reset(libtiff().TIFFClientOpenExt(path.c_str(), "rm", m_file.get(), TiffFile::read, TiffFile::write,
                                                 TiffFile::seek, TiffFile::close, TiffFile::sizeOf, TiffFile::map,
                                                 TiffFile::unmap, options));
        libtiff().TIFFOpenOptionsFree(options);
        if (!m_tiff) {
            PdfInputFile probe(path); // a file of another kind says so
            if (probe.read(0, 4) != std::string("II*\0", 4) && probe.read(0, 4) != std::string("MM\0*", 4)
                && probe.read(0, 4) != std::string("II+\0", 4) && probe.read(0, 4) != std::string("MM\0+", 4))
                pdfFail(PdfErrImageUnknown, PdfLibError::Category::Unsupported, "\"" + path + "\" is not a TIFF file",
                        path);
            fail("cannot be opened");
        }
        if (!walkTo(key, number, std::size_t(page - 1)))
            noPage(page);
        m_key = key;
        m_page = page;
    }
    Tiff(const Tiff&) = delete;
    Tiff& operator=(const Tiff&) = delete;

    TIFF* get() const { return m_tiff.get(); }
    std::uint64_t fileSize() const { return m_file->size; }

    // True when this is the file at `path` with `stamp` as it was opened.
    bool isOf(const std::string& path, const std::string& stamp) const
    {
        return m_key.size() == path.size() + 1 + stamp.size() && m_key.compare(0, path.size(), path) == 0
               && m_key.compare(path.size() + 1, std::string::npos, stamp) == 0;
    }
    // The stamp of the open file now (it may differ from its path's).
    std::string stampNow() const { return m_file->stampNow(); }

    // Moves to page `page` (at the directory `offset` when known, not 0):
    // true when it is that page already or the next. False when it cannot,
    // the file then being in no state to use.
    bool moveTo(int page, std::uint64_t offset)
    {
        m_error.clear();
        if (page == m_page + 1 && libtiff().TIFFReadDirectory(get())) {
            DirectoryIndex::shared().learn(m_key, std::size_t(page - 1), {libtiff().TIFFCurrentDirOffset(get())});
            m_page = page;
        }
        return page == m_page && (offset == 0 || libtiff().TIFFCurrentDirOffset(get()) == offset);
    }

    [[noreturn]] void fail(const std::string& what) const
    {
        pdfFail(PdfErrImageDamaged, PdfLibError::Category::Damaged,
                "TIFF file \"" + m_path + "\" " + what + (m_error.empty() ? "" : " (" + m_error + ")"), m_path);
    }

    template <class T>
    T field(uint32_t tag, T fallback) const
    {
        T value = fallback;
        return libtiff().TIFFGetFieldDefaulted(get(), tag, &value) ? value : fallback;
    }

private:
    [[noreturn]] void noPage(int page) const
    {
        pdfFail(PdfErrImagePage, PdfLibError::Category::Unsupported,
                "TIFF file \"" + m_path + "\" has no page " + std::to_string(page), m_path, page);
    }

    // Goes on from directory `number` (the open one) to directory `wanted`,
    // teaching the index the offsets on the way.
    bool walkTo(const std::string& key, std::size_t number, std::size_t wanted)
    {
        const std::size_t first = number;
        std::vector<std::uint64_t> learnt{libtiff().TIFFCurrentDirOffset(get())};
        while (number < wanted && libtiff().TIFFReadDirectory(get())) {
            learnt.push_back(libtiff().TIFFCurrentDirOffset(get()));
            ++number;
        }
        DirectoryIndex::shared().learn(key, first, learnt);
        return number == wanted;
    }

    std::string m_path;
    std::string m_key; // path and stamp
    int m_page = 0; // the open page
    std::string m_error;
    std::unique_ptr<TiffFile> m_file;
    // Closed also when the constructor throws, before its file.
    std::unique_ptr<TIFF, void (*)(TIFF*)> m_tiff{nullptr, [](TIFF* t) { libtiff().TIFFClose(t); }};
};

// The TIFF file read last on this thread, kept open: the pages of a file
// are loaded, and later written, one after the other, so that the next page
// is the next directory of the open file rather than a new open, whose
// cost would be most of a small page's. Closed when the document's images
// go (pdfReleaseTiff), or with the thread.
thread_local std::unique_ptr<Tiff> t_lastTiff;

// Page `page` of `path` open, from the file read last when it can be. With
// `verify`, the file must still have `stamp` (write time): the open file's
// own stamp is enough, its bytes being the ones that were loaded.
Tiff& openPage(const std::string& path, const std::string& stamp, int page, std::uint64_t offset, bool verify)
{
    Tiff* last = t_lastTiff.get();
    if (last && last->isOf(path, stamp) && (!verify || last->stampNow() == stamp) && last->moveTo(page, offset))
        return *last;
    t_lastTiff.reset();
    if (verify)
        PdfInputFile::requireUnchanged(path, stamp);
    t_lastTiff = std::make_unique<Tiff>(path, stamp, page, offset);
    return *t_lastTiff;
}

// Runs `read` on the page open for it; a failure closes the file, so that
// the next page starts afresh.
template <class Read>
auto readPage(const std::string& path, const std::string& stamp, int page, std::uint64_t offset, bool verify,
              Read&& read)
{
    try {
        return read(openPage(path, stamp, page, offset, verify));
    } catch (...) {
        t_lastTiff.reset();
        throw;
    }
}

// Also marks an alpha sample of a Samples page.
Mode chooseMode(const Tiff& tiff, Page& page)
{
    TIFF* t = tiff.get();
    const int planar = tiff.field<uint16_t>(TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    const bool lines =
        !libtiff().TIFFIsTiled(t) && planar == PLANARCONFIG_CONTIG && page.compression != COMPRESSION_OJPEG;
    const bool grayish = page.photometric == PHOTOMETRIC_MINISWHITE || page.photometric == PHOTOMETRIC_MINISBLACK;
    if (page.samples == 1 && page.bitsPerSample == 1 && grayish && lines) {
        const uint32_t t4 = tiff.field<uint32_t>(TIFFTAG_GROUP3OPTIONS, 0);
        const bool fax =
            page.compression == COMPRESSION_CCITTFAX4 || (page.compression == COMPRESSION_CCITTFAX3 && t4 == 0);
        const bool copyable = fax && libtiff().TIFFNumberOfStrips(t) == 1 && page.photometric == PHOTOMETRIC_MINISWHITE
                              && tiff.field<uint16_t>(TIFFTAG_FILLORDER, FILLORDER_MSB2LSB) == FILLORDER_MSB2LSB;
        return copyable ? Mode::CcittCopy : Mode::Bilevel;
    }
    uint16_t extraCount = 0;
    uint16_t* extraTypes = nullptr;
    const bool extra =
        libtiff().TIFFGetFieldDefaulted(t, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes) && extraCount > 0;
    if (lines && !extra && page.bitsPerSample == 8 && page.compression != COMPRESSION_JPEG
        && ((page.samples == 1 && grayish) || (page.samples == 3 && page.photometric == PHOTOMETRIC_RGB)))
        return Mode::Direct;
    // CIELab in any layout goes through our own conversion: libtiff's RGBA
    // one takes the file's white as D50 and shows it yellow.
    if (!extra && (page.bitsPerSample == 8 || page.bitsPerSample == 16) && page.samples == 3
        && page.photometric == PHOTOMETRIC_CIELAB && page.compression != COMPRESSION_OJPEG
        && page.compression != COMPRESSION_JPEG)
        return Mode::Lab;
    if (lines && !extra && page.samples == 1 && page.photometric == PHOTOMETRIC_PALETTE
        && (page.bitsPerSample == 1 || page.bitsPerSample == 2 || page.bitsPerSample == 4 || page.bitsPerSample == 8))
        return Mode::Palette;
    // Grey, RGB and CMYK of 8 to 32 bits or floats in any other layout,
    // with at most an alpha sample, through our own reader: libtiff's RGBA
    // one shows the last column of 16-bit grey tiles wrongly, takes grey
    // with alpha for premultiplied and refuses 32 bits, floats and 16-bit CMYK.
    const bool cmyk =
        page.photometric == PHOTOMETRIC_SEPARATED && tiff.field<uint16_t>(TIFFTAG_INKSET, INKSET_CMYK) == INKSET_CMYK;
    const int colours = grayish ? 1 : page.photometric == PHOTOMETRIC_RGB ? 3 : cmyk ? 4 : 0;
    // Premultiplied inks mean nothing.
    const bool alpha =
        extraCount == 1
        && ((extraTypes[0] == EXTRASAMPLE_ASSOCALPHA && !cmyk) || extraTypes[0] == EXTRASAMPLE_UNASSALPHA);
    const int format = tiff.field<uint16_t>(TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT);
    const int bits = page.bitsPerSample;
    const bool whole = format == SAMPLEFORMAT_UINT && (bits == 8 || bits == 16 || bits == 32);
    const bool floats = format == SAMPLEFORMAT_IEEEFP && (bits == 16 || bits == 32 || bits == 64);
    if (colours > 0 && (whole || floats) && page.samples == colours + (alpha ? 1 : 0) && (extraCount == 0 || alpha)
        && page.compression != COMPRESSION_OJPEG && page.compression != COMPRESSION_JPEG) {
        page.floats = floats;
        page.alphaSample = alpha;
        page.associated = alpha && extraTypes[0] == EXTRASAMPLE_ASSOCALPHA;
        return Mode::Samples;
    }
    return Mode::Rgba;
}

// Calls `row` with each line of the page as the PDF holds it (Bilevel,
// Direct, Palette modes).
template <class Row>
void readLines(const Tiff& tiff, const Page& page, Row&& row)
{
    std::string line(size_t(libtiff().TIFFScanlineSize(tiff.get())), '\0');
    for (uint32_t y = 0; y < page.height; ++y) {
        if (libtiff().TIFFReadScanline(tiff.get(), line.data(), y, 0) < 0)
            tiff.fail("is damaged at line " + std::to_string(y + 1));
        row(line);
    }
}

// Calls `row` with each line of the page, its samples side by side in
// native byte order, whatever the file's layout: strips or tiles, samples
// together or in planes of their own. A band of strips or tiles at a time.
template <class Row>
void readSampleRows(const Tiff& tiff, const Page& page, Row&& row)
{
    TIFF* t = tiff.get();
    const bool tiled = libtiff().TIFFIsTiled(t);
    const bool planes = tiff.field<uint16_t>(TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) == PLANARCONFIG_SEPARATE;
    const size_t sampleBytes = size_t(page.bitsPerSample) / 8;
    const size_t pixelBytes = sampleBytes * size_t(page.samples);
    const size_t chunkPixelBytes = planes ? sampleBytes : pixelBytes;
    // A tile is read whole, so its declared size is what one read needs.
    const uint32_t tileWidth = tiled ? std::max<uint32_t>(tiff.field<uint32_t>(TIFFTAG_TILEWIDTH, 1), 1) : page.width;
    const uint32_t tileLength = std::max<uint32_t>(tiff.field<uint32_t>(TIFFTAG_TILELENGTH, 1), 1);
    if (tiled)
        pdfRequirePixelBudget("TIFF file", page.path, tileWidth, tileLength, page.page);
    const uint32_t chunkWidth = std::min(tileWidth, page.width);
    const uint32_t rows = std::clamp<uint32_t>(
        tiled ? tileLength : tiff.field<uint32_t>(TIFFTAG_ROWSPERSTRIP, page.height), 1, page.height);
    const tmsize_t chunkSize = tiled ? libtiff().TIFFTileSize(t) : libtiff().TIFFStripSize(t);
    if (chunkSize <= 0)
        tiff.fail("has no valid image size");
    std::vector<unsigned char> chunk(size_t(chunkSize), 0);
    std::vector<unsigned char> band(size_t(page.width) * rows * pixelBytes, 0);
    const size_t chunkStride = size_t(tileWidth) * chunkPixelBytes;
    for (uint32_t top = 0; top < page.height; top += rows) {
        const uint32_t count = std::min(rows, page.height - top);
        for (int plane = 0; plane < (planes ? page.samples : 1); ++plane) {
            for (uint32_t left = 0; left < page.width; left += chunkWidth) {
                const tmsize_t got =
                    tiled ? libtiff().TIFFReadEncodedTile(
                        t, libtiff().TIFFComputeTile(t, left, top, 0, uint16_t(plane)), chunk.data(), chunkSize)
                          : libtiff().TIFFReadEncodedStrip(t, libtiff().TIFFComputeStrip(t, top, uint16_t(plane)),
                                                           chunk.data(), chunkSize);
                if (got < 0)
                    tiff.fail("is damaged at line " + std::to_string(top + 1));
                const uint32_t columns = std::min(chunkWidth, page.width - left);
                for (uint32_t y = 0; y < count && (y + 1) * chunkStride <= size_t(got); ++y) {
                    const unsigned char* from = chunk.data() + y * chunkStride;
                    unsigned char* to =
                        band.data() + (size_t(y) * page.width + left) * pixelBytes + size_t(plane) * sampleBytes;
                    for (uint32_t x = 0; x < columns; ++x)
                        std::copy_n(from + x * chunkPixelBytes, chunkPixelBytes, to + x * pixelBytes);
                }
            }
        }
        for (uint32_t y = 0; y < count; ++y)
            row(band.data() + size_t(y) * page.width * pixelBytes);
    }
}

// One CIELab colour (L 0 to 100, a and b signed) as sRGB. The file's white
// is taken as the white of sRGB, so Lab white stays white, as the common
// decoders show it.
void labToRgb(double lightness, double a, double b, std::string& rgb)
{
    const double fy = (lightness + 16) / 116;
    const double fx = fy + a / 500, fz = fy - b / 200;
    auto inverse = [](double t) { return t > 6.0 / 29 ? t * t * t : 3 * (6.0 / 29) * (6.0 / 29) * (t - 4.0 / 29); };
    const double x = inverse(fx) * 0.95047, y = inverse(fy), z = inverse(fz) * 1.08883;
    const double linear[3] = {3.2404542 * x - 1.5371385 * y - 0.4985314 * z,
                              -0.9692660 * x + 1.8760108 * y + 0.0415560 * z,
                              0.0556434 * x - 0.2040259 * y + 1.0572252 * z};
    for (double c : linear) {
        c = std::clamp(c, 0.0, 1.0);
        c = c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
        rgb += char(std::lround(c * 255));
    }
}

// A line of CIELab samples as sRGB: 8 bits (L 0 to 255, a and b signed
// bytes) or 16 bits (L 0 to 65535, a and b signed in 1/256).
std::string labLine(const unsigned char* samples, const Page& page)
{
    std::string rgb;
    rgb.reserve(size_t(page.width) * 3);
    for (uint32_t x = 0; x < page.width; ++x) {
        if (page.bitsPerSample == 8) {
            const unsigned char* lab = samples + size_t(x) * 3;
            labToRgb(lab[0] * 100.0 / 255, std::int8_t(lab[1]), std::int8_t(lab[2]), rgb);
        } else {
            std::uint16_t lab[3];
            std::memcpy(lab, samples + size_t(x) * 6, sizeof lab);
            labToRgb(lab[0] * 100.0 / 65535, std::int16_t(lab[1]) / 256.0, std::int16_t(lab[2]) / 256.0, rgb);
        }
    }
    return rgb;
}

// A half-precision float as a float.
float halfToFloat(std::uint16_t half)
{
    const int exponent = (half >> 10) & 0x1F, mantissa = half & 0x3FF;
    const float magnitude = exponent == 0    ? std::ldexp(float(mantissa), -24)
                            : exponent == 31 ? (mantissa ? NAN : INFINITY)
                                             : std::ldexp(float(mantissa | 0x400), exponent - 25);
    return (half & 0x8000) ? -magnitude : magnitude;
}

template <class T>
T sampleOf(const unsigned char* samples, size_t i)
{
    T value{};
    std::memcpy(&value, samples + i * sizeof(T), sizeof(T));
    return value;
}

// Sample `i` of a line of samples in native byte order, 0 to 65535: whole
// numbers of 8, 16 or 32 bits scaled, floats of 16, 32 or 64 bits taken
// from 0 to 1 and clamped.
unsigned sampleAt(const unsigned char* samples, size_t i, const Page& page)
{
    if (page.floats) {
        const double value = page.bitsPerSample == 16   ? halfToFloat(sampleOf<std::uint16_t>(samples, i))
                             : page.bitsPerSample == 32 ? sampleOf<float>(samples, i)
                                                        : sampleOf<double>(samples, i);
        return std::isnan(value) ? 0 : unsigned(std::lround(std::clamp(value, 0.0, 1.0) * 65535));
    }
    if (page.bitsPerSample == 8)
        return samples[i] * 257u;
    if (page.bitsPerSample == 16)
        return sampleOf<std::uint16_t>(samples, i);
    return unsigned((std::uint64_t(sampleOf<std::uint32_t>(samples, i)) * 65535 + 0x7FFFFFFF) / 0xFFFFFFFFu);
}

enum class Plane { Colour, SoftMask, StencilMask };

// A line of grey, RGB or CMYK samples with an optional alpha sample as the
// PDF holds `plane` of it: colours un-premultiplied (CMYK as RGB), at 16 bits
// big-endian when the page is `wide`, else at 8; alpha as an 8-bit soft mask
// or a stencil mask (set where less than half opaque).
std::string samplesLine(const unsigned char* samples, const Page& page, Plane plane)
{
    const unsigned top = 65535;
    auto narrow = [](unsigned v) { return char((v * 255 + 32767) / 65535); };
    const size_t colours = size_t(page.samples) - (page.alphaSample ? 1 : 0);
    const size_t step = size_t(page.samples);
    std::string line;
    if (plane == Plane::StencilMask)
        line.assign((page.width + 7) / 8, '\0');
    for (uint32_t x = 0; x < page.width; ++x) {
        const size_t at = size_t(x) * step;
        const unsigned a = page.alphaSample ? sampleAt(samples, at + colours, page) : top;
        if (plane == Plane::SoftMask) {
            line += narrow(a);
        } else if (plane == Plane::StencilMask) {
            if (a * 2 < top)
                line[x / 8] = char(line[x / 8] | (0x80 >> (x % 8)));
        } else {
            // CMYK as RGB as the common decoders show it: each of C, M
            // and Y, and K, takes its share of the light.
            const unsigned black = colours == 4 ? top - sampleAt(samples, at + 3, page) : top;
            for (size_t c = 0; c < std::min<size_t>(colours, 3); ++c) {
                unsigned v = sampleAt(samples, at + c, page);
                if (colours == 4)
                    v = ((top - v) * black + top / 2) / top;
                else if (page.associated && a != top)
                    v = a == 0 ? 0 : std::min(top, (v * top + a / 2) / a);
                if (page.wide) {
                    line += char(v >> 8);
                    line += char(v & 0xFF);
                } else {
                    line += narrow(v);
                }
            }
        }
    }
    return line;
}

// Rows read at a time through the RGBA interface: a strip or a row of tiles,
// so that each is decoded once and memory stays at a band.
uint32_t bandRows(const Tiff& tiff, const Page& page)
{
    uint32_t rows = libtiff().TIFFIsTiled(tiff.get()) ? tiff.field<uint32_t>(TIFFTAG_TILELENGTH, 1)
                                                      : tiff.field<uint32_t>(TIFFTAG_ROWSPERSTRIP, page.height);
    return std::clamp<uint32_t>(rows, 1, page.height);
}

// Calls `band` with the page's rows as RGBA pixels in the order the file
// stores them (its orientation is applied when the image is placed), a band
// at a time: (pixels, rows).
template <class Band>
void readRgba(const Tiff& tiff, const Page& page, Band&& band)
{
    char reason[1024] = "";
    TIFFRGBAImage image{};
    if (!libtiff().TIFFRGBAImageOK(tiff.get(), reason) || !libtiff().TIFFRGBAImageBegin(&image, tiff.get(), 0, reason))
        pdfFail(PdfErrImageUnsupported, PdfLibError::Category::Unsupported,
                "TIFF file \"" + page.path + "\" cannot be read: " + reason, page.path, page.page);
    std::unique_ptr<TIFFRGBAImage, void (*)(TIFFRGBAImage*)> end(&image, libtiff().TIFFRGBAImageEnd);
    // libtiff's RGBA reader refuses an uncompressed tile of a file read
    // unmapped, as ours are, unless its raw buffer is the tile's size
    // exactly; its own is rounded up to 1 KiB. Lend it one for the read.
    std::vector<unsigned char> tileBuffer;
    std::unique_ptr<TIFF, void (*)(TIFF*)> ownBuffer(nullptr, [](TIFF* t) {
        libtiff().TIFFReadBufferSetup(t, nullptr, 1); // back to one of its own
    });
    if (libtiff().TIFFIsTiled(tiff.get()) && page.compression == COMPRESSION_NONE
        && libtiff().TIFFTileSize(tiff.get()) > 0) {
        tileBuffer.resize(size_t(libtiff().TIFFTileSize(tiff.get())));
        if (libtiff().TIFFReadBufferSetup(tiff.get(), tileBuffer.data(), tmsize_t(tileBuffer.size())))
            ownBuffer.reset(tiff.get());
    }
    // Asked for the file's own orientation, libtiff flips nothing.
    image.req_orientation = uint16_t(page.orientation);
    const uint32_t rows = bandRows(tiff, page);
    std::vector<uint32_t> raster(size_t(page.width) * rows);
    for (uint32_t top = 0; top < page.height; top += rows) {
        const uint32_t count = std::min(rows, page.height - top);
        image.row_offset = int(top);
        image.col_offset = 0;
        if (!libtiff().TIFFRGBAImageGet(&image, raster.data(), page.width, count))
            tiff.fail("is damaged");
        band(static_cast<const uint32_t*>(raster.data()), count);
    }
}

void write(Pipeline* out, const std::string& bytes)
{
    out->write(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

void writeRgba(Pipeline* out, const Page& page, const uint32_t* raster, uint32_t rows, Plane plane)
{
    std::string row;
    for (uint32_t y = 0; y < rows; ++y) {
        const uint32_t* pixels = raster + size_t(y) * page.width;
        row.assign(plane == Plane::StencilMask ? (page.width + 7) / 8 : 0, '\0');
        for (uint32_t x = 0; x < page.width; ++x) {
            const uint32_t p = pixels[x];
            if (plane == Plane::SoftMask) {
                row += char(TIFFGetA(p));
            } else if (plane == Plane::StencilMask) {
                if (TIFFGetA(p) < 128)
                    row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
            } else {
                // libtiff's RGBA pixels are premultiplied by their alpha,
                // which the soft mask applies again.
                const unsigned a = TIFFGetA(p);
                auto colour = [a](unsigned c) {
                    return char(a == 0 || a == 255 ? c : std::min(255u, (c * 255 + a / 2) / a));
                };
                row += colour(TIFFGetR(p));
                if (!page.gray) {
                    row += colour(TIFFGetG(p));
                    row += colour(TIFFGetB(p));
                }
            }
        }
        write(out, row);
    }
}

// Writes one plane of the page, opening the file anew (write time).
void writePlane(const Page& page, const std::string& stamp, Plane plane, Pipeline* out)
{
    readPage(page.path, stamp, page.page, page.offset, true, [&](const Tiff& tiff) {
        if (page.mode == Mode::CcittCopy) {
            const tmsize_t size = libtiff().TIFFRawStripSize(tiff.get(), 0);
            std::string data(size_t(size > 0 ? size : 0), '\0');
            if (size <= 0 || libtiff().TIFFReadRawStrip(tiff.get(), 0, data.data(), size) != size)
                tiff.fail("is damaged");
            write(out, data);
        } else if (page.mode == Mode::Rgba) {
            readRgba(tiff, page,
                     [&](const uint32_t* raster, uint32_t rows) { writeRgba(out, page, raster, rows, plane); });
        } else if (page.mode == Mode::Samples) {
            readSampleRows(tiff, page,
                           [&](const unsigned char* samples) { write(out, samplesLine(samples, page, plane)); });
        } else if (page.mode == Mode::Lab) {
            readSampleRows(tiff, page, [&](const unsigned char* samples) { write(out, labLine(samples, page)); });
        } else {
            readLines(tiff, page, [out](const std::string& line) { write(out, line); });
        }
    });
}

std::string palette(const Tiff& tiff, int bitsPerSample)
{
    uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (!libtiff().TIFFGetField(tiff.get(), TIFFTAG_COLORMAP, &red, &green, &blue))
        tiff.fail("has no colour map");
    std::string rgb;
    for (int i = 0; i < (1 << bitsPerSample); ++i) {
        rgb += char(red[i] >> 8);
        rgb += char(green[i] >> 8);
        rgb += char(blue[i] >> 8);
    }
    return rgb;
}

void readResolution(const Tiff& tiff, PdfImageSource& image)
{
    float x = 0, y = 0;
    const int unit = tiff.field<uint16_t>(TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    if (!libtiff().TIFFGetField(tiff.get(), TIFFTAG_XRESOLUTION, &x)
        || !libtiff().TIFFGetField(tiff.get(), TIFFTAG_YRESOLUTION, &y) || x <= 0 || y <= 0 || unit == RESUNIT_NONE)
        return;
    const double factor = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
    image.dpiX = x * factor;
    image.dpiY = y * factor;
}

std::unique_ptr<PdfImageSource> maskOf(const Page& page, const std::string& stamp, Plane plane)
{
    return pdfMaskSource(int(page.width), int(page.height), plane == Plane::SoftMask,
                         [page, stamp, plane](Pipeline* out) { writePlane(page, stamp, plane, out); });
}

// Decodes the page once (load time) and fills in what the RGBA mode learns.
void validate(const Tiff& tiff, Page& page)
{
    if (page.mode == Mode::Lab) {
        readSampleRows(tiff, page, [](const unsigned char*) {});
        return;
    }
    if (page.mode == Mode::Samples) {
        const size_t step = size_t(page.samples);
        readSampleRows(tiff, page, [&](const unsigned char* samples) {
            for (size_t at = step - 1; page.alphaSample && !page.alpha && at < page.width * step; at += step)
                page.alpha = sampleAt(samples, at, page) != 65535;
        });
        return;
    }
    if (page.mode != Mode::Rgba) {
        readLines(tiff, page, [](const std::string&) {});
        return;
    }
    page.gray = true;
    readRgba(tiff, page, [&](const uint32_t* raster, uint32_t rows) {
        for (const uint32_t* p = raster; p != raster + size_t(rows) * page.width; ++p) {
            page.alpha = page.alpha || TIFFGetA(*p) != 255;
            page.gray = page.gray && TIFFGetR(*p) == TIFFGetG(*p) && TIFFGetG(*p) == TIFFGetB(*p);
        }
    });
}

// Refuses a page whose header promises more than the file can hold or more
// pixels than the budget, before anything is allocated for it.
void checkSize(const Tiff& tiff, const Page& page, std::uint64_t fileSize)
{
    if (page.width == 0 || page.height == 0)
        tiff.fail("has no valid image size");
    pdfRequirePixelBudget("TIFF file", page.path, page.width, page.height, page.page);
    const uint32_t chunks = libtiff().TIFFIsTiled(tiff.get()) ? libtiff().TIFFNumberOfTiles(tiff.get())
                                                              : libtiff().TIFFNumberOfStrips(tiff.get());
    for (uint32_t i = 0; i < chunks; ++i) {
        const std::uint64_t offset = libtiff().TIFFGetStrileOffset(tiff.get(), i);
        const std::uint64_t bytes = libtiff().TIFFGetStrileByteCount(tiff.get(), i);
        if (offset > fileSize || bytes > fileSize - offset)
            tiff.fail("is damaged: its image data runs past the end of the file");
    }
}

} // namespace

namespace {

PdfImageSource describePage(const Tiff& tiff, const PdfImageRequest& request, const std::string& stamp)
{
    Page page;
    page.path = request.path;
    page.page = request.page;
    page.offset = libtiff().TIFFCurrentDirOffset(tiff.get());
    page.width = tiff.field<uint32_t>(TIFFTAG_IMAGEWIDTH, 0);
    page.height = tiff.field<uint32_t>(TIFFTAG_IMAGELENGTH, 0);
    page.bitsPerSample = tiff.field<uint16_t>(TIFFTAG_BITSPERSAMPLE, 1);
    page.samples = tiff.field<uint16_t>(TIFFTAG_SAMPLESPERPIXEL, 1);
    page.photometric = tiff.field<uint16_t>(TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    page.compression = tiff.field<uint16_t>(TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    page.orientation = tiff.field<uint16_t>(TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    if (page.orientation < ORIENTATION_TOPLEFT || page.orientation > ORIENTATION_LEFTBOT)
        page.orientation = ORIENTATION_TOPLEFT;
    checkSize(tiff, page, tiff.fileSize());
    page.mode = chooseMode(tiff, page);
    // PDF holds 16-bit samples from 1.5 on.
    page.wide = page.mode == Mode::Samples && page.bitsPerSample > 8 && request.compatibility >= 15;
    validate(tiff, page);

    PdfImageSource image;
    image.width = int(page.width);
    image.height = int(page.height);
    image.orientation = page.orientation;
    readResolution(tiff, image);
    uint32_t iccSize = 0;
    void* icc = nullptr;
    if (libtiff().TIFFGetField(tiff.get(), TIFFTAG_ICCPROFILE, &iccSize, &icc) && icc && iccSize > 0)
        image.iccProfile.assign(static_cast<const char*>(icc), iccSize);
    const bool minIsWhite = page.photometric == PHOTOMETRIC_MINISWHITE;
    switch (page.mode) {
    case Mode::CcittCopy:
        image.filter = "/CCITTFaxDecode";
        image.decodeParms = {{"/K", page.compression == COMPRESSION_CCITTFAX4 ? "-1" : "0"},
                             {"/Columns", std::to_string(page.width)},
                             {"/Rows", std::to_string(page.height)},
                             {"/EndOfBlock", "false"}};
        [[fallthrough]];
    case Mode::Bilevel:
        image.colorSpace = "/DeviceGray";
        image.components = 1;
        image.bitsPerComponent = 1;
        // Read lines of a min-is-white page have 1 for black.
        if (page.mode == Mode::Bilevel && minIsWhite)
            image.decode = {1, 0};
        image.iccProfile.clear();
        break;
    case Mode::Direct:
    case Mode::Samples:
        image.components = std::min(page.samples - (page.alphaSample ? 1 : 0), 3); // CMYK as RGB
        image.colorSpace = image.components == 1 ? "/DeviceGray" : "/DeviceRGB";
        image.bitsPerComponent = page.wide ? 16 : 8;
        if (minIsWhite)
            image.decode = {1, 0};
        break;
    case Mode::Lab:
        image.colorSpace = "/DeviceRGB";
        image.components = 3;
        image.iccProfile.clear();
        break;
    case Mode::Palette:
        image.colorSpace = "/Indexed";
        image.components = 1;
        image.bitsPerComponent = page.bitsPerSample;
        image.palette = palette(tiff, page.bitsPerSample);
        break;
    case Mode::Rgba:
        image.colorSpace = page.gray ? "/DeviceGray" : "/DeviceRGB";
        image.components = page.gray ? 1 : 3;
        break;
    }
    if (page.alpha) // Samples and RGBA modes
        (request.compatibility >= 14 ? image.softMask : image.stencilMask) =
            maskOf(page, stamp, request.compatibility >= 14 ? Plane::SoftMask : Plane::StencilMask);
    image.data = [page, stamp](Pipeline* out) { writePlane(page, stamp, Plane::Colour, out); };
    return image;
}

} // namespace

PdfImageSource pdfReadTiff(const PdfImageRequest& request)
{
    std::string stamp = PdfInputFile::stampOf(request.path);
    if (stamp.empty())
        stamp = PdfInputFile(request.path).stamp(); // says why it cannot be read
    return readPage(request.path, stamp, request.page, 0, false,
                    [&](const Tiff& tiff) { return describePage(tiff, request, stamp); });
}

void pdfReleaseTiff()
{
    t_lastTiff.reset();
}
