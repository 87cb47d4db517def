/*
 * Counts the pages of a TIFF file, and copies one page by page into a new TIFF with JPEG
 * compression that serves as a temporary file. Each page is decoded to RGBA by libtiff, laid on
 * white and written in bands, so that a whole page need not be in memory. The helpers for the
 * temporary folder find it, clear old copies from it and reserve a free name in it. All libtiff
 * calls go through the CTiffLibrary table, which openTiff checks before the first use.
 */
#include "engine/compose/CTiffConverter.h"

#include "platform/LocalFileName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/CTiffLibrary.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <exception>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Use it only after openTiff has found the library: the other helpers take a TIFF handle, which
// exists only when that check has passed.
const CTiffLibrary& libtiff()
{
    return CTiffLibrary::Calls();
}

constexpr int kJpegQuality = 30;
// JPEG strips hold whole 16-row blocks of subsampled YCbCr data.
constexpr std::uint32_t kBlockRows = 16;

int quietHandler(TIFF*, void*, const char*, const char*, va_list)
{
    return 1; // handled: nothing reaches the user or the error stream
}

struct TiffCloser {
    void operator()(TIFF* tiff) const { libtiff().TIFFClose(tiff); }
};
using TiffFile = std::unique_ptr<TIFF, TiffCloser>;

// A user's file for reading: opened without waiting and only when it is a
// regular file, since open() of a FIFO or a device blocks until another
// process comes, where Cancel cannot reach it. -1 otherwise.
int openRegularFile(const QByteArray& path)
{
    // O_NONBLOCK lets the open of a FIFO return at once, and O_NOCTTY keeps a terminal from
    // becoming the process's controlling one.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat info {
    };
    // The check is made on the open descriptor, not on the path, so it holds for the very file
    // that is read later. Any failure ends as -1 in `flags`.
    const int flags = fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? ::fcntl(fd, F_GETFL) : -1;
    // Waiting is switched on again for the reads that follow.
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

// Reading (`mode` "r...") a user's file, writing our own temporary copy.
TiffFile openTiff(const QString& path, const char* mode)
{
    const QByteArray name = LocalFileName::Encode(path);
    if (!CTiffLibrary::Get())
        return {};
    // The handlers belong to this one handle, so libtiff's process-wide handlers are left alone.
    TIFFOpenOptions* options = libtiff().TIFFOpenOptionsAlloc();
    libtiff().TIFFOpenOptionsSetErrorHandlerExtR(options, quietHandler, nullptr);
    libtiff().TIFFOpenOptionsSetWarningHandlerExtR(options, quietHandler, nullptr);
    TiffFile tiff;
    if (mode[0] == 'r') {
        const int fd = openRegularFile(name);
        tiff.reset(fd < 0 ? nullptr : libtiff().TIFFFdOpenExt(fd, name.constData(), mode, options));
        // After a successful open the TIFF handle owns the descriptor and TIFFClose closes it.
        // After a failed one libtiff leaves it open, so it is closed here.
        if (fd >= 0 && !tiff)
            ::close(fd);
    } else {
        tiff.reset(libtiff().TIFFOpenExt(name.constData(), mode, options));
    }
    // libtiff has taken what it needs from the options by now, so they can go while the handle
    // lives on.
    libtiff().TIFFOpenOptionsFree(options);
    return tiff;
}

void copyTextTags(TIFF* in, TIFF* out)
{
    for (const ttag_t tag :
         {TIFFTAG_DOCUMENTNAME, TIFFTAG_IMAGEDESCRIPTION, TIFFTAG_MAKE, TIFFTAG_MODEL, TIFFTAG_PAGENAME,
          TIFFTAG_SOFTWARE, TIFFTAG_DATETIME, TIFFTAG_ARTIST, TIFFTAG_HOSTCOMPUTER}) {
        // The pointer leads into the input handle's own data: it is not freed here, and
        // TIFFSetField stores a copy of the string.
        const char* text = nullptr;
        if (libtiff().TIFFGetField(in, tag, &text) && text)
            libtiff().TIFFSetField(out, tag, text);
    }
}

// Values that are missing, zero or negative are left out, and the output then has no such tag.
void copyResolution(TIFF* in, TIFF* out)
{
    float x = 0;
    float y = 0;
    std::uint16_t unit = RESUNIT_INCH;
    if (libtiff().TIFFGetField(in, TIFFTAG_XRESOLUTION, &x) && x > 0)
        libtiff().TIFFSetField(out, TIFFTAG_XRESOLUTION, x);
    if (libtiff().TIFFGetField(in, TIFFTAG_YRESOLUTION, &y) && y > 0)
        libtiff().TIFFSetField(out, TIFFTAG_YRESOLUTION, y);
    if (libtiff().TIFFGetField(in, TIFFTAG_RESOLUTIONUNIT, &unit))
        libtiff().TIFFSetField(out, TIFFTAG_RESOLUTIONUNIT, unit);
}

// An RGB profile still describes the decoded samples; others do not.
void copyIccProfile(TIFF* in, TIFF* out)
{
    // Stays 0 when the input does not have the tag, which counts as not RGB, so the profile is
    // left out.
    std::uint16_t photometric = 0;
    std::uint32_t size = 0;
    void* profile = nullptr;
    libtiff().TIFFGetFieldDefaulted(in, TIFFTAG_PHOTOMETRIC, &photometric);
    const bool rgb = photometric == PHOTOMETRIC_RGB || photometric == PHOTOMETRIC_YCBCR;
    if (rgb && libtiff().TIFFGetField(in, TIFFTAG_ICCPROFILE, &size, &profile) && size > 0)
        libtiff().TIFFSetField(out, TIFFTAG_ICCPROFILE, size, profile);
}

// Rows read and written at a time: the input's strip or tile height in
// whole JPEG blocks, so memory stays at a band however large the page.
std::uint32_t bandRows(TIFF* in, std::uint32_t height)
{
    std::uint32_t rows = height;
    if (libtiff().TIFFIsTiled(in))
        libtiff().TIFFGetField(in, TIFFTAG_TILELENGTH, &rows);
    else
        libtiff().TIFFGetFieldDefaulted(in, TIFFTAG_ROWSPERSTRIP, &rows);
    rows = std::max<std::uint32_t>(rows, 1);
    rows = (rows + kBlockRows - 1) / kBlockRows * kBlockRows;
    // A page lower than one band becomes a single strip of its own height: 32 rows and a height of
    // 10 give 10.
    return std::min(rows, height);
}

// Needed for every page, since libtiff starts with an empty directory after each
// TIFFWriteDirectory. All fields have to be set before the first strip is written.
void setOutputFields(TIFF* in, TIFF* out, std::uint32_t width, std::uint32_t height, std::uint32_t rows,
                     std::uint16_t pageIndex)
{
    libtiff().TIFFSetField(out, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    libtiff().TIFFSetField(out, TIFFTAG_IMAGEWIDTH, width);
    libtiff().TIFFSetField(out, TIFFTAG_IMAGELENGTH, height);
    libtiff().TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 8);
    libtiff().TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, 3);
    libtiff().TIFFSetField(out, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Matches the reader, which is asked for rows from the top left whatever the orientation of
    // the input.
    libtiff().TIFFSetField(out, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    // Has to come before the two JPEG settings below: libtiff knows those tags only once the JPEG
    // codec is chosen.
    libtiff().TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
    libtiff().TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
    libtiff().TIFFSetField(out, TIFFTAG_JPEGQUALITY, kJpegQuality);
    // Lets the caller hand over RGB rows; the codec converts them to the YCbCr named above.
    libtiff().TIFFSetField(out, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    // The same number as the band of the copying loop, so each band is exactly one strip.
    libtiff().TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, rows);
    // The page index counts from 0; a total of 0 means that the number of pages is not given.
    libtiff().TIFFSetField(out, TIFFTAG_PAGENUMBER, pageIndex, std::uint16_t(0));
    copyResolution(in, out);
    copyTextTags(in, out);
    copyIccProfile(in, out);
}

// Premultiplied RGBA (as libtiff delivers it) onto white, as RGB.
void toRgb(const std::vector<std::uint32_t>& raster, std::vector<unsigned char>& rgb, std::size_t pixels)
{
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint32_t p = raster[i];
        // White shows through as far as the pixel is transparent. Alpha 128 with a premultiplied
        // red of 100 gives 100 + 127 = 227; alpha 0 with black gives 255, and alpha 255 leaves the
        // colour as it is. The limit catches samples larger than their alpha, which would wrap
        // around in a byte.
        const unsigned back = 255 - TIFFGetA(p);
        rgb[3 * i] = static_cast<unsigned char>(std::min(255u, TIFFGetR(p) + back));
        rgb[3 * i + 1] = static_cast<unsigned char>(std::min(255u, TIFFGetG(p) + back));
        rgb[3 * i + 2] = static_cast<unsigned char>(std::min(255u, TIFFGetB(p) + back));
    }
}

// Holds libtiff's RGBA decoding state for one directory and ends it when it goes out of scope.
// Check ok() before read(). It is not copyable, since two objects would release the same state.
class RgbaReader
{
public:
    explicit RgbaReader(TIFF* in)
    {
        char message[1024] = {};
        m_ok = libtiff().TIFFRGBAImageOK(in, message) && libtiff().TIFFRGBAImageBegin(&m_image, in, 0, message);
        // Set after TIFFRGBAImageBegin, which fills the structure and would overwrite it with its
        // own default of bottom left.
        m_image.req_orientation = ORIENTATION_TOPLEFT;
    }
    ~RgbaReader()
    {
        if (m_ok)
            libtiff().TIFFRGBAImageEnd(&m_image);
    }
    RgbaReader(const RgbaReader&) = delete;
    RgbaReader& operator=(const RgbaReader&) = delete;

    bool ok() const { return m_ok; }
    // `raster` must have room for the image width times `rows`, and the band must lie within the
    // image.
    bool read(std::uint32_t row, std::uint32_t rows, std::vector<std::uint32_t>& raster)
    {
        m_image.row_offset = static_cast<int>(row);
        m_image.col_offset = 0;
        return libtiff().TIFFRGBAImageGet(&m_image, raster.data(), m_image.width, rows) != 0;
    }

private:
    TIFFRGBAImage m_image{};
    bool m_ok = false;
};

// Copies the current directory of `in` to `out` as one JPEG page.
bool copyTiffDirectory(TIFF* in, TIFF* out, std::uint16_t pageIndex)
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (!libtiff().TIFFGetField(in, TIFFTAG_IMAGEWIDTH, &width)
        || !libtiff().TIFFGetField(in, TIFFTAG_IMAGELENGTH, &height) || width == 0 || height == 0)
        return false;
    // The reader is tried before any output field is set, so a page it refuses leaves the output
    // directory untouched.
    RgbaReader reader(in);
    if (!reader.ok())
        return false;
    const std::uint32_t rows = bandRows(in, height);
    setOutputFields(in, out, width, height, rows, pageIndex);
    // The product is formed in std::size_t, since width times rows can exceed 32 bits. An
    // allocation that fails throws, which ConvertOldJpegTiff turns into its result -1.
    std::vector<std::uint32_t> raster(std::size_t(width) * rows);
    std::vector<unsigned char> rgb(raster.size() * 3);
    tstrip_t strip = 0;
    for (std::uint32_t row = 0; row < height; row += rows, ++strip) {
        // The last band may be lower: 40 rows in bands of 16 are written as 16, 16 and 8. The
        // buffers keep their full size and only the first `pixels` entries are used.
        const std::uint32_t count = std::min(rows, height - row);
        if (!reader.read(row, count, raster))
            return false;
        const std::size_t pixels = std::size_t(width) * count;
        toRgb(raster, rgb, pixels);
        if (libtiff().TIFFWriteEncodedStrip(out, strip, rgb.data(), static_cast<tmsize_t>(pixels * 3)) < 0)
            return false;
    }
    return true;
}

} // namespace

// Adds to PageCount without resetting it, so the caller passes fresh counts. Compression ends as
// -1 when the file cannot be opened, as kOldJpeg when at least one page uses old-style JPEG, and
// as 1 otherwise.
bool CTiffConverter::CountTiffPages(const QString& path, TiffCounts& counts)
{
    counts.Compression = 1;
    // The "c" turns off libtiff's splitting of large strips; only the directories are looked at
    // here.
    TiffFile tiff = openTiff(path, "rc");
    if (!tiff) {
        counts.Compression = -1;
        return false;
    }
    // Opening has already read the first directory, so it is counted before the next one is asked
    // for. The loop ends at the last directory or at one that cannot be read.
    do {
        ++counts.PageCount;
        std::uint16_t compression = COMPRESSION_NONE;
        libtiff().TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_COMPRESSION, &compression);
        if (compression == COMPRESSION_OJPEG)
            counts.Compression = kOldJpeg;
    } while (libtiff().TIFFReadDirectory(tiff.get()));
    return true;
}

// An empty result means there is no data location or the folder cannot be made; RemoveStaleCopies
// accepts it and does nothing.
QString CTiffConverter::GetTemporaryFolder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (data.isEmpty())
        return QString();
    // A folder of their own: a copy is known by where it is, and a file of
    // the user's in the data folder is never taken for one.
    const QString folder = QDir(data).filePath(QStringLiteral("TIFF copies"));
    return QDir().mkpath(folder) ? folder : QString();
}

int CTiffConverter::RemoveStaleCopies(const QString& folder, const QDateTime& now)
{
    // A copy lives for one build; a day-old one was left by a crash.
    constexpr qint64 kDaySeconds = 24 * 60 * 60;
    if (folder.isEmpty())
        return 0;
    int removed = 0;
    // Every file: a copy keeps the name of what it copies, whatever its kind.
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& file : files) {
        // A copy exactly one day old stays, as does one dated in the future, whose age is
        // negative. Links are skipped, and a file that cannot be removed is not counted.
        if (!file.isSymLink() && file.lastModified().secsTo(now) > kDaySeconds && QFile::remove(file.filePath()))
            ++removed;
    }
    return removed;
}

QString CTiffConverter::MakeTemporaryTiffPath(const QString& folder, const QString& fileName)
{
    // Only the last part of the name counts, so a path passed in cannot lead out of `folder`. For
    // "scan.old.tif" the stem is "scan.old" and the suffix ".tif", so a number goes before the
    // last dot only.
    const QFileInfo name(fileName);
    const QString stem = name.completeBaseName();
    const QString suffix = name.suffix().isEmpty() ? QString() : QLatin1Char('.') + name.suffix();
    for (int n = 0; n < 10000; ++n) {
        const QString candidate = n == 0
                                      ? QDir(folder).filePath(name.fileName())
                                      : QDir(folder).filePath(QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(suffix));
        // O_EXCL makes testing and creating one step, so two builds cannot get the same name. The
        // empty file stays as the reservation, readable and writable by its owner only.
        const int fd =
            ::open(LocalFileName::Encode(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return candidate; // reserved: no other copy takes this name
        }
        // Another number helps only against a name that is taken; a missing folder or missing
        // rights would fail each time.
        if (errno != EEXIST)
            return QString();
    }
    return QString();
}

// Results: -2 when the output cannot be opened, -3 when the source cannot, -1 for an exception, 0
// when the first page fails, else 1. As 1 also covers a cancel and a stop at a later page,
// `copiedPages` (may be null) tells how far it got. The temporary file is not removed here.
int CTiffConverter::ConvertOldJpegTiff(const QString& source, const QString& temporary, const Hooks& hooks,
                                       int* copiedPages)
{
    int copied = 0;
    // Every return goes through this, so the page count is reported on failures too.
    const auto result = [&copied, copiedPages](int code) {
        if (copiedPages)
            *copiedPages = copied;
        return code;
    };
    TiffFile out = openTiff(temporary, "w");
    if (!out)
        return result(-2);
    TiffFile in = openTiff(source, "r");
    if (!in)
        return result(-3);
    const auto progress = [&hooks](int done) {
        if (hooks.Progress)
            hooks.Progress(done);
    };
    progress(0);
    // Cancel is asked for between pages only; a page once begun is finished first.
    while (!(hooks.Cancelled && hooks.Cancelled())) {
        bool ok = false;
        try {
            // A page counts only when its directory is written as well; that call also starts the
            // empty directory for the next one.
            ok = copyTiffDirectory(in.get(), out.get(), static_cast<std::uint16_t>(copied))
                 && libtiff().TIFFWriteDirectory(out.get());
        } catch (const std::exception&) {
            return result(-1);
        }
        if (!ok)
            return result(copied == 0 ? 0 : 1);
        progress(++copied);
        if (!libtiff().TIFFReadDirectory(in.get()))
            break;
    }
    // One step more than the pages copied marks the end: three pages report 0, 1, 2, 3 and 4. A
    // cancel gets this step too, while the error returns above skip it.
    progress(copied + 1);
    return result(1);
}
