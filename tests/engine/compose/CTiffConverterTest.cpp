/*
 * Exercises CTiffConverter on real files: counting pages and reporting compression, rewriting
 * old-style JPEG TIFFs, choosing temporary names and sweeping out aged copies. The fixture writers
 * build the sources inside a temporary directory, and the converter works on them by path.
 * Converted files are read back through libtiff directly, so a mistake in the converter cannot
 * hide behind its own reader. Colours are compared at block centres within a tolerance, because
 * JPEG does not keep pixels exactly.
 */
#include "engine/compose/CTiffConverter.h"

#include "BlockImages.h"
#include "EventWait.h"
#include "ImageFixtures.h"
#include "OldJpegTiff.h"
#include "TempDir.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <tiffio.h>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Each page of a TIFF as libtiff decodes it, top row first.
QList<QImage> decodeTiff(const QString& path, std::vector<int>* compressions = nullptr)
{
    QList<QImage> pages;
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tiff)
        return pages;
    do {
        std::uint32_t w = 0;
        std::uint32_t h = 0;
        std::uint16_t compression = 0;
        TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w);
        TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h);
        // The defaulted getter fills in the standard value when a page carries no compression tag.
        TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
        if (compressions)
            compressions->push_back(compression);
        // Widening before the multiplication keeps the element count from wrapping at 32 bits.
        std::vector<std::uint32_t> raster(std::size_t(w) * h);
        QImage image(int(w), int(h), QImage::Format_RGB32);
        // Asking for top-left orientation puts the top row at index 0, so y * w + x needs no
        // flipping. The final 0 lets libtiff carry on past decoding errors.
        if (TIFFReadRGBAImageOriented(tiff, w, h, raster.data(), ORIENTATION_TOPLEFT, 0)) {
            for (std::uint32_t y = 0; y < h; ++y)
                for (std::uint32_t x = 0; x < w; ++x) {
                    const std::uint32_t p = raster[y * w + x];
                    // libtiff packs red in the lowest byte while QRgb holds blue there, so the
                    // channels are unpacked and repacked; copying the word whole would swap red
                    // and blue.
                    image.setPixel(int(x), int(y), qRgb(TIFFGetR(p), TIFFGetG(p), TIFFGetB(p)));
                }
        }
        // A page is added whether or not its pixels decoded, so the list length counts
        // directories.
        pages.append(image);
    } while (TIFFReadDirectory(tiff));
    TIFFClose(tiff);
    return pages;
}

// The colour at the middle of each block.
void expectSameBlocks(const QImage& actual, const QImage& expected, int tolerance)
{
    // A mismatch leaves only this helper, before any pixel is read outside the smaller image; the
    // calling test carries on.
    ASSERT_EQ(actual.size(), expected.size());
    for (const QPoint at : blockCentres()) {
        const QColor a = actual.pixelColor(at);
        const QColor e = expected.pixelColor(at);
        EXPECT_NEAR(a.red(), e.red(), tolerance) << at.x() << "," << at.y();
        EXPECT_NEAR(a.green(), e.green(), tolerance) << at.x() << "," << at.y();
        EXPECT_NEAR(a.blue(), e.blue(), tolerance) << at.x() << "," << at.y();
    }
}

class TiffConverterTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so names such as old.tif can be reused
    // without clashing.
    TempDir dir;
};

TEST_F(TiffConverterTest, CountsPagesAndFindsOldStyleJpeg)
{
    const QString lzw = dir.filePath(QStringLiteral("lzw.tif"));
    const QString jpeg = dir.filePath(QStringLiteral("jpeg.tif"));
    const QString old = dir.filePath(QStringLiteral("old.tif"));
    const QString mixed = dir.filePath(QStringLiteral("mixed.tif"));
    ASSERT_TRUE(ImageFixtures::writeTiff(lzw, blockPages(5), COMPRESSION_LZW));
    ASSERT_TRUE(ImageFixtures::writeTiff(jpeg, blockPages(5), COMPRESSION_JPEG));
    ASSERT_TRUE(OldJpegTiff::write(old, blockPages(2)));
    ASSERT_TRUE(OldJpegTiff::write(mixed, blockPages(3), {false, true, false}));
    const QString text = dir.writeFile(QStringLiteral("not.tif"), QByteArray(300, 'x'));

    const struct {
        QString path;
        bool opens;
        int pages;
        // Not simply the file's own tag: LZW is 5 and new-style JPEG is 7 in libtiff, yet both
        // expect 1. Old-style JPEG gives 6, also for the file whose page flags differ, and -1 goes
        // with a file that did not open.
        int compression;
    } cases[] = {{lzw, true, 5, 1}, {jpeg, true, 5, 1}, {old, true, 2, 6}, {mixed, true, 3, 6}, {text, false, 0, -1}};
    for (const auto& c : cases) {
        CTiffConverter::TiffCounts counts;
        EXPECT_EQ(CTiffConverter::CountTiffPages(c.path, counts), c.opens) << c.path.toStdString();
        // Checked after a failed open too: the counts must then read 0 pages and -1.
        EXPECT_EQ(counts.PageCount, c.pages) << c.path.toStdString();
        EXPECT_EQ(counts.Compression, c.compression) << c.path.toStdString();
    }
}

TEST_F(TiffConverterTest, OldStyleJpegBecomesNewStyleJpegWithTheSameColours)
{
    const QString old = dir.filePath(QStringLiteral("mixed.tif"));
    const QList<QImage> pages = blockPages(3);
    ASSERT_TRUE(OldJpegTiff::write(old, pages, {true, true, false}));
    const QString copy = dir.filePath(QStringLiteral("copy.tif"));
    std::vector<int> progress;
    CTiffConverter::Hooks hooks;
    hooks.Progress = [&progress](int done) { progress.push_back(done); };

    EXPECT_EQ(CTiffConverter::ConvertOldJpegTiff(old, copy, hooks), 1);
    // Three pages give five calls, 0 to 4, so the last value is one more than the page count.
    EXPECT_EQ(progress, (std::vector<int>{0, 1, 2, 3, 4}));
    std::vector<int> compressions;
    const QList<QImage> converted = decodeTiff(copy, &compressions);
    // The page written with a different flag must come out as new-style JPEG as well.
    EXPECT_EQ(compressions, (std::vector<int>{COMPRESSION_JPEG, COMPRESSION_JPEG, COMPRESSION_JPEG}));
    ASSERT_EQ(converted.size(), 3);
    for (int k = 0; k < 3; ++k)
        expectSameBlocks(converted[k], pages[k], 24);
}

TEST_F(TiffConverterTest, CancelKeepsThePagesCopiedSoFar)
{
    const QString old = dir.filePath(QStringLiteral("old.tif"));
    ASSERT_TRUE(OldJpegTiff::write(old, blockPages(4)));
    const QString copy = dir.filePath(QStringLiteral("copy.tif"));
    int asked = 0;
    CTiffConverter::Hooks hooks;
    // Calls one and two answer false and the third answers true. Asked once before each page, the
    // converter copies two of the four pages; asking more often would leave fewer.
    hooks.Cancelled = [&asked] { return ++asked > 2; };
    // A cancelled run returns 1 just like a complete one, so the result alone does not tell them
    // apart.
    EXPECT_EQ(CTiffConverter::ConvertOldJpegTiff(old, copy, hooks), 1);
    EXPECT_EQ(decodeTiff(copy).size(), 2);
}

TEST_F(TiffConverterTest, FailuresSayWhichSideFailed)
{
    const QString old = dir.filePath(QStringLiteral("old.tif"));
    ASSERT_TRUE(OldJpegTiff::write(old, blockPages(2)));
    // Only the destination is bad here, and only the source in the next call, so each code is tied
    // to one side.
    EXPECT_EQ(CTiffConverter::ConvertOldJpegTiff(old, dir.filePath(QStringLiteral("no/such/folder/c.tif")), {}), -2);
    EXPECT_EQ(CTiffConverter::ConvertOldJpegTiff(dir.filePath(QStringLiteral("missing.tif")),
                                                 dir.filePath(QStringLiteral("c.tif")), {}),
              -3);
    // A first page that cannot be decoded: nothing to read from the copy.
    QByteArray bytes = readFileBytes(old);
    // FF DA is the JPEG start-of-scan marker. Two bytes replace two, so the file keeps its length
    // and its TIFF offsets stay valid. The second page is untouched, yet the expected result is 0.
    bytes.replace(bytes.indexOf("\xFF\xDA"), 2, QByteArray(2, '\0')); // no scan in the first page's stream
    const QString broken = dir.writeFile(QStringLiteral("broken.tif"), bytes);
    EXPECT_EQ(CTiffConverter::ConvertOldJpegTiff(broken, dir.filePath(QStringLiteral("b.tif")), {}), 0);
}

// Fault guarded: a FIFO given as a TIFF source blocked open() for ever.
TEST_F(TiffConverterTest, FifoSourceIsNoTiffAndDoesNotBlock)
{
    const QString fifo = dir.filePath(QStringLiteral("scan.tif"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Run on another thread so that a blocking open stalls the worker and not the test, which can
    // then time out.
    auto done = std::async(std::launch::async, [&] {
        CTiffConverter::TiffCounts counts;
        const bool counted = CTiffConverter::CountTiffPages(fifo, counts);
        return !counted && counts.Compression == -1
               && CTiffConverter::ConvertOldJpegTiff(fifo, dir.filePath(QStringLiteral("copy.tif")), {}) == -3;
    });
    if (done.wait_for(std::chrono::milliseconds(kEventWaitMs)) != std::future_status::ready) {
        ADD_FAILURE() << "opening the FIFO waits for a writer";
        // Opening for both reading and writing supplies the writer a blocked open waits for,
        // without blocking itself on Linux. It has to come before get(), which would otherwise
        // wait for ever, as would the future's destructor.
        for (int i = 0; i < 2; ++i)
            ::close(::open(QFile::encodeName(fifo).constData(), O_RDWR));
    }
    EXPECT_TRUE(done.get());
}

TEST_F(TiffConverterTest, TemporaryNameNeverTakesAnExistingFile)
{
    const QString folder = dir.makeDir(QStringLiteral("data"));
    const QString taken = dir.writeFile(QStringLiteral("data/scan.tif"), QByteArray("the user's file"));
    const QString first = CTiffConverter::MakeTemporaryTiffPath(folder, QStringLiteral("scan.tif"));
    // Nothing here writes "scan (1).tif" between the calls, yet the second must move on to (2): a
    // name counts as taken once handed out.
    const QString second = CTiffConverter::MakeTemporaryTiffPath(folder, QStringLiteral("scan.tif"));
    EXPECT_EQ(first, folder + QStringLiteral("/scan (1).tif"));
    EXPECT_EQ(second, folder + QStringLiteral("/scan (2).tif"));
    // Comparing the contents also catches a file that was truncated or overwritten but still
    // exists.
    EXPECT_EQ(readFileBytes(taken), QByteArray("the user's file"));
    EXPECT_EQ(CTiffConverter::MakeTemporaryTiffPath(folder, QStringLiteral("fresh.tif")),
              folder + QStringLiteral("/fresh.tif"));
    EXPECT_TRUE(CTiffConverter::MakeTemporaryTiffPath(dir.filePath(QStringLiteral("absent")), QStringLiteral("a.tif"))
                    .isEmpty());
}

// Fault guarded: copies left behind by a crash stayed in the data folder
// for ever; a copy of a stamp's image or of a font, which keeps its own
// name, stayed even once the sweep took the TIFF ones.
TEST_F(TiffConverterTest, StaleCopiesGoAndNothingElse)
{
    const QString folder = dir.makeDir(QStringLiteral("copies"));
    // Taken once and used both to age the files and as the sweep's clock, so the ages are exact
    // however slowly the test runs.
    const QDateTime now = QDateTime::currentDateTime();
    const struct {
        const char* name;
        qint64 ageSeconds;
        // The youngest file to go is 25 hours old and the files to stay are one hour old, so the
        // age limit is pinned only to that range. Upper-case, non-TIFF and dot-file names must all
        // be swept.
        bool removed;
    } files[] = {{"left by a crash.tif", 25 * 3600, true},
                 {"LEFT BY A CRASH (1).TIFF", 48 * 3600, true},
                 {"in use.tif", 3600, false},
                 {"stamp image left by a crash.png", 48 * 3600, true},
                 {"font left by a crash.ttf", 30 * 3600, true},
                 {".hidden copy left by a crash", 30 * 3600, true},
                 {"font in use.ttf", 3600, false}};
    for (const auto& f : files) {
        QFile file(dir.writeFile(QStringLiteral("copies/") + QString::fromUtf8(f.name), "copy"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Writing sets the modification time to the present, so the ageing has to follow it;
        // setFileTime also needs the file open.
        ASSERT_TRUE(file.setFileTime(now.addSecs(-f.ageSeconds), QFileDevice::FileModificationTime));
    }
    // What the program never makes there stays: a folder, and a link to an
    // old file elsewhere.
    dir.makeDir(QStringLiteral("copies/old folder"));
    QFile outside(dir.writeFile(QStringLiteral("outside.tif"), "the user's"));
    ASSERT_TRUE(outside.open(QIODevice::ReadWrite));
    ASSERT_TRUE(outside.setFileTime(now.addSecs(-48 * 3600), QFileDevice::FileModificationTime));
    // The target is 48 hours old and QFileInfo follows links when asked for times, so age alone
    // would condemn this entry.
    ASSERT_TRUE(QFile::link(outside.fileName(), folder + QStringLiteral("/old link.tif")));
    // Five of the seven table entries are marked for removal; the link and the folder must not add
    // to the count.
    EXPECT_EQ(CTiffConverter::RemoveStaleCopies(folder, now), 5);
    for (const auto& f : files)
        EXPECT_EQ(QFileInfo::exists(folder + QLatin1Char('/') + QString::fromUtf8(f.name)), !f.removed) << f.name;
    // isSymLink looks at the link itself, whereas exists() would follow it to the target, which is
    // checked separately.
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/old link.tif")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside.fileName()));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/old folder")).isDir());
}

} // namespace
