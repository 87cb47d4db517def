/*
 * Builds PDF files from small multi-page TIFF sources and checks what the user gets: the prompts,
 * the files in the output folder and the rendered pages. A test writes its source through the
 * fixture, which also lists it for the build, sets options in the sheet's snapshot and then calls
 * run(); queued answers and the composer's clock have to be in place before that. The later tests
 * use old-style JPEG sources, whose temporary copy in the data folder must be gone however the
 * build ends.
 */
#include "engine/compose/CBuildComposer.h"

#include "BlockImages.h"
#include "BuildRun.h"
#include "ImageFixtures.h"
#include "OldJpegTiff.h"
#include "PdfCheck.h"

#include <QStandardPaths>

#include <tiffio.h>

#include <stdexcept>
#include <vector>

namespace {

// Tests mostly compare this with the whole list of prompts, so a match also proves that the build
// asked no question and showed no other message.
const QString kSuccess = QStringLiteral("Building complete successful.");
const QString kCanceled = QStringLiteral("Building process has been canceled.");

// Page `page` of `pdf` shows `expected` (rendered at the image's own `dpi`).
void expectPageShows(const QString& pdf, int page, const QImage& expected, int tolerance, int dpi = 72)
{
    const QImage shown = PdfCheck::renderPage(pdf, page, dpi).convertToFormat(QImage::Format_RGB32);
    // The page has to come out at exactly the image's size in pixels, which holds at 72 dpi when
    // one pixel is one point. A failure here leaves only this helper; the calling test goes on.
    ASSERT_EQ(shown.size(), expected.size()) << pdf.toStdString() << " page " << page;
    for (const QPoint at : blockCentres()) {
        const QColor a = shown.pixelColor(at);
        const QColor e = expected.pixelColor(at);
        // The three channel differences are summed, so the tolerance is an average per channel: 2
        // allows a sum of 6, even if all of it is in one channel, and 24 allows 72.
        EXPECT_LE(std::abs(a.red() - e.red()) + std::abs(a.green() - e.green()) + std::abs(a.blue() - e.blue()),
                  3 * tolerance)
            << pdf.toStdString() << " page " << page << " at " << at.x() << "," << at.y();
    }
}

// Records the names on the pages line, where the conversion shows itself.
class NamingView : public FakeView
{
public:
    using FakeView::FakeView;
    void ShowPages(const ProgressLine& line) override
    {
        // The lock is held through the base call as well. std::mutex is not recursive, so nothing
        // reached from FakeView::ShowPages() may call names() on the same thread.
        std::lock_guard lock(m_mutex);
        m_names.append(line.name);
        FakeView::ShowPages(line);
    }
    // Returns a copy taken under the lock, so the caller can search it while further lines are
    // being recorded.
    QStringList names() const
    {
        std::lock_guard lock(m_mutex);
        return m_names;
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_names;
};

class TiffBuildTest : public BuildRunTest
{
public:
    void SetUp() override
    {
        // The base fixture prepares the sheet first; the page size is changed on top of that. With
        // pages as large as their images, expectPageShows() can compare them pixel by pixel
        // without scaling.
        BuildRunTest::SetUp();
        sheet.snapshot.PageOptions.PageSizeStandard_ComboIndex = 0; // "Auto Size": the page is the image
    }

    QString addTiff(const QString& name, const QList<QImage>& pages, int compression)
    {
        const QString path = source(name);
        // A fatal assertion would need a function that returns void, so a failed write is only
        // reported here and the path is listed all the same.
        EXPECT_TRUE(ImageFixtures::writeTiff(path, pages, compression));
        list.add(path);
        return path;
    }
    QString addOldJpegTiff(const QString& name, const QList<QImage>& pages)
    {
        const QString path = source(name);
        EXPECT_TRUE(OldJpegTiff::write(path, pages));
        list.add(path);
        return path;
    }
    // Hands out a reference into the snapshot, so an assignment through it changes the sheet's own
    // settings; a copy would leave the build unaffected.
    MultipageTIFFValues& tiff() { return sheet.snapshot.MultipageTIFF; }
    // Replaces the from-to range as the choice of pages. Tests that need the whole source call it
    // before run(); three source pages then give three output pages.
    void allPages()
    {
        tiff().TIFFConvertRangeOptions = 1;
        tiff().TIFFImageConvert_PageRange_ComboIndex = 0;
    }
};

// ---------------------------------------------------------------------------
// Chosen pages in both modes

struct PagesCase {
    const char* name;
    int compression;
    // 1 puts the chosen pages into a single PDF, 0 writes a PDF for each of them.
    int mode; // TIFFConvertModeOptions
    // 0 takes the from and to pages, which the test sets to 2 and 4; 2 takes the typed list.
    int rangeMode; // TIFFConvertRangeOptions
    QString typed; // the typed list, for range mode 2
    std::vector<int> expected; // 1-based pages of the source, in order
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failure
// messages instead of the bytes of the struct.
void PrintTo(const PagesCase& c, std::ostream* os)
{
    *os << c.name;
}

// The fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class TiffPagesTest : public TiffBuildTest, public ::testing::WithParamInterface<PagesCase>
{
};

TEST_P(TiffPagesTest, ChosenPagesReachTheirPdfFiles)
{
    const PagesCase& c = GetParam();
    const QList<QImage> pages = blockPages(5);
    addTiff(QStringLiteral("scan.tif"), pages, c.compression);
    tiff().TIFFConvertModeOptions = c.mode;
    tiff().TIFFConvertRangeOptions = c.rangeMode;
    // The range and the typed list are both filled in whatever the case, so the range mode alone
    // decides which one counts. A build that reads the wrong one gets the wrong pages.
    tiff().TIFFImageConvert_PageFrom_StartPage = 2;
    tiff().TIFFImageConvert_PageFrom_EndPage = 4;
    tiff().TIFFImageConvert_PageNumber = c.typed;
    run();

    EXPECT_EQ(prompts.texts(), QStringList{kSuccess});
    // JPEG is lossy and shifts the block colours, so it gets a wide margin; LZW is lossless and
    // may differ only by small rendering errors.
    const int tolerance = c.compression == COMPRESSION_JPEG ? 24 : 2;
    const int count = static_cast<int>(c.expected.size());
    if (c.mode == 1) {
        const QString pdf = outPath(QStringLiteral("scan.pdf"));
        EXPECT_EQ(dir.fileNames(QStringLiteral("out")), QStringList{QStringLiteral("scan.pdf")});
        ASSERT_EQ(PdfCheck::pageCount(pdf), count);
        for (int k = 0; k < count; ++k)
            expectPageShows(pdf, k + 1, pages[c.expected[size_t(k)] - 1], tolerance);
        return;
    }
    QStringList names;
    // File numbers count the output from 0 and are not source page numbers: the typed list "4, 2"
    // gives scan_0.pdf with source page 4 and scan_1.pdf with source page 2.
    for (int k = 0; k < count; ++k)
        names.append(QStringLiteral("scan_%1.pdf").arg(k));
    EXPECT_EQ(dir.fileNames(QStringLiteral("out")), names);
    for (int k = 0; k < count; ++k) {
        const QString pdf = outPath(names[k]);
        EXPECT_TRUE(PdfCheck::qpdfCheck(pdf));
        ASSERT_EQ(PdfCheck::pageCount(pdf), 1);
        expectPageShows(pdf, 1, pages[c.expected[size_t(k)] - 1], tolerance);
    }
}

// In "5, 1, 3-2" the descending range counts down, so the PDF shows source pages 5, 1, 3 and 2.
// The names become part of the test names and may therefore hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Modes, TiffPagesTest,
    ::testing::Values(PagesCase{"LzwIntoOneFile", COMPRESSION_LZW, 1, 0, QString(), {2, 3, 4}},
                      PagesCase{"LzwFilePerPage", COMPRESSION_LZW, 0, 0, QString(), {2, 3, 4}},
                      PagesCase{"JpegIntoOneFile", COMPRESSION_JPEG, 1, 0, QString(), {2, 3, 4}},
                      PagesCase{"JpegFilePerPage", COMPRESSION_JPEG, 0, 0, QString(), {2, 3, 4}},
                      PagesCase{
                          "TypedListKeepsItsOrder", COMPRESSION_LZW, 1, 2, QStringLiteral("5, 1, 3-2"), {5, 1, 3, 2}},
                      PagesCase{"TypedListFilePerPage", COMPRESSION_JPEG, 0, 2, QStringLiteral("4, 2"), {4, 2}}),
    [](const ::testing::TestParamInfo<PagesCase>& info) { return std::string(info.param.name); });

// Guards the fault where, with the skip policy, every page after an
// existing first page file reused that name and was skipped too.
TEST_F(TiffBuildTest, SkippedPageFileLeavesLaterPagesTheirOwnNames)
{
    const QList<QImage> pages = blockPages(3);
    addTiff(QStringLiteral("scan.tif"), pages, COMPRESSION_LZW);
    tiff().TIFFConvertModeOptions = 0;
    allPages();
    sheet.snapshot.General.WhenDestinationPDFFileExistedOptions = 2; // skip
    // Only the first page's name is taken, so under the skip policy page 1 is dropped while pages
    // 2 and 3 must still be written as scan_1.pdf and scan_2.pdf.
    const QString existing = dir.writeFile(QStringLiteral("out/scan_0.pdf"), QByteArray("the user's file"));
    run();

    EXPECT_EQ(readFileBytes(existing), QByteArray("the user's file"));
    EXPECT_EQ(dir.fileNames(QStringLiteral("out")),
              (QStringList{QStringLiteral("scan_0.pdf"), QStringLiteral("scan_1.pdf"), QStringLiteral("scan_2.pdf")}));
    expectPageShows(outPath(QStringLiteral("scan_1.pdf")), 1, pages[1], 2);
    expectPageShows(outPath(QStringLiteral("scan_2.pdf")), 1, pages[2], 2);
}

// Guards the fault where a file per TIFF page first began a throw-away
// document at the source's own destination and deleted its file: a file
// the job never meant to write stays as it is, and nobody is asked about it.
TEST_F(TiffBuildTest, FilePerPageNeverTouchesTheSourcesOwnDestination)
{
    for (const int policy : {1 /* overwrite */, 3 /* ask */}) {
        SCOPED_TRACE(policy);
        // Both rounds share one fixture, so the source list and the output folder are emptied
        // first; otherwise the second round would build two sources and meet the first round's
        // files.
        list.items.clear();
        for (const QString& name : dir.fileNames(QStringLiteral("out")))
            QFile::remove(outPath(name));
        addTiff(QStringLiteral("scan.tif"), blockPages(2), COMPRESSION_LZW);
        tiff().TIFFConvertModeOptions = 0;
        allPages();
        sheet.snapshot.General.WhenDestinationPDFFileExistedOptions = policy;
        const QString own = dir.writeFile(QStringLiteral("out/scan.pdf"), QByteArray("the user's scan.pdf"));
        // The recorder keeps the prompts of earlier rounds. Remembering the count lets mid() below
        // look at this round's prompts alone.
        const int questions = static_cast<int>(prompts.requests().size());
        run();

        EXPECT_EQ(readFileBytes(own), QByteArray("the user's scan.pdf"));
        EXPECT_EQ(
            dir.fileNames(QStringLiteral("out")),
            (QStringList{QStringLiteral("scan.pdf"), QStringLiteral("scan_0.pdf"), QStringLiteral("scan_1.pdf")}));
        EXPECT_EQ(prompts.texts().mid(questions), QStringList{kSuccess});
    }
}

// A page that cannot be read is asked about and takes no file number; the
// page after it gets that number, and is never replaced by the first page.
TEST_F(TiffBuildTest, UnreadablePageIsAskedAboutAndTakesNoNumber)
{
    const QList<QImage> pages = blockPages(3);
    const QString path = addTiff(QStringLiteral("scan.tif"), pages, COMPRESSION_JPEG);
    QByteArray bytes = readFileBytes(path);
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "r");
    ASSERT_TRUE(t);
    // Directories count from 0, so this is the second page. Its strips are looked up through
    // libtiff, while the damage is done to the copy in memory.
    ASSERT_TRUE(TIFFSetDirectory(t, 1));
    for (tstrip_t strip = 0; strip < TIFFNumberOfStrips(t); ++strip) {
        const auto at = static_cast<qsizetype>(TIFFGetStrileOffset(t, strip));
        const auto size = static_cast<qsizetype>(TIFFGetStrileByteCount(t, strip));
        // The zeros are as long as the strip they replace, so the offsets of the other pages stay
        // valid and just this page's image data becomes unreadable.
        bytes.replace(at, size, QByteArray(size, '\0'));
    }
    TIFFClose(t);
    dir.writeFile(QStringLiteral("src/scan.tif"), bytes);
    tiff().TIFFConvertModeOptions = 0;
    allPages();
    // With skipping off the bad page raises a question. The queued Yes lets the build go on
    // without that page, which the closing message then counts.
    sheet.snapshot.General.SkipUnsupportedFile = 0;
    prompts.push(MessageResult::Yes);
    run();

    const QStringList texts = prompts.texts();
    ASSERT_EQ(texts.size(), 2) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.first().startsWith(QStringLiteral("Can't load page 2 of \"scan.tif\"")))
        << texts.first().toStdString();
    EXPECT_EQ(texts.last(), kSuccess + QStringLiteral("\n1 page of multi-page TIFF files could not be converted."));
    EXPECT_EQ(dir.fileNames(QStringLiteral("out")),
              (QStringList{QStringLiteral("scan_0.pdf"), QStringLiteral("scan_1.pdf")}));
    expectPageShows(outPath(QStringLiteral("scan_0.pdf")), 1, pages[0], 24);
    // The third source page, pages[2], lands in scan_1.pdf, because the number is used up only by
    // a page that was really placed.
    expectPageShows(outPath(QStringLiteral("scan_1.pdf")), 1, pages[2], 24);
}

// ---------------------------------------------------------------------------
// Old-style JPEG files and their temporary copy

// An "All to One" build reads the copy until the document is written, after
// the TIFF source; the copy goes then, and a file of the same name already
// in the data folder is never touched.
TEST_F(TiffBuildTest, OldStyleJpegPagesShowTheirColoursAndTheCopyGoes)
{
    const QList<QImage> pages = blockPages(3);
    addOldJpegTiff(QStringLiteral("old.tif"), pages);
    const QString after = source(QStringLiteral("after.png"));
    ASSERT_TRUE(ImageFixtures::writeImage(after, blockImage(4), "PNG"));
    list.add(after);
    GeneralSettingsValues& g = sheet.snapshot.General;
    g.BuildMode = 1;
    g.DestinationPDFFileNameString = QStringLiteral("all");
    tiff().TIFFConvertModeOptions = 1;
    allPages();
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dataFolder);
    // Has the same name as the source, so a temporary copy written plainly under the source's name
    // would overwrite it. The block below closes the file, and so flushes it, before the build
    // starts.
    const QString users = dataFolder + QStringLiteral("/old.tif");
    {
        QFile file(users);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's old.tif");
    }
    // Declared before the job, which holds plain pointers to it, so it is destroyed after the job.
    NamingView naming(log);
    auto job = makeJob();
    job->SetView(&naming, &naming, &naming);
    run(*job);

    EXPECT_EQ(prompts.texts(), QStringList{kSuccess});
    const QString pdf = outPath(QStringLiteral("all.pdf"));
    QString report;
    ASSERT_TRUE(PdfCheck::qpdfCheck(pdf, &report)) << report.toStdString();
    ASSERT_EQ(PdfCheck::pageCount(pdf), 4);
    for (int k = 0; k < 3; ++k)
        expectPageShows(pdf, k + 1, pages[k], 24);
    expectPageShows(pdf, 4, blockImage(4), 2, 96); // Qt writes PNG files at 96 dpi
    // This text on the pages line is the sign that the source went through conversion. Without it,
    // the check for a removed copy would also pass if no copy had ever been made.
    EXPECT_TRUE(naming.names().contains(QStringLiteral("Analyze ok.")));
    EXPECT_EQ(dataFiles(), QStringList{users});
    EXPECT_EQ(readFileBytes(users), QByteArray("the user's old.tif"));
}

// The counterpart to the test above: with one page the conversion's text must not appear, and the
// data folder must stay empty.
TEST_F(TiffBuildTest, SinglePageOldStyleJpegIsNotConverted)
{
    addOldJpegTiff(QStringLiteral("one.tif"), {blockImage(2)});
    tiff().TIFFConvertModeOptions = 1;
    NamingView naming(log);
    auto job = makeJob();
    job->SetView(&naming, &naming, &naming);
    run(*job);
    EXPECT_FALSE(naming.names().contains(QStringLiteral("Analyze ok.")));
    EXPECT_TRUE(dataFiles().isEmpty());
}

// How a build ends while the pages of a converted copy are placed.
enum class Ending { Cancel, LibraryError, Fault };

struct EndingCase {
    const char* name;
    Ending ending;
    int mode;
};

void PrintTo(const EndingCase& c, std::ostream* os)
{
    *os << c.name;
}

class TiffCopyEndingTest : public TiffBuildTest, public ::testing::WithParamInterface<EndingCase>
{
};

TEST_P(TiffCopyEndingTest, TemporaryCopyIsRemovedInEveryEnding)
{
    const EndingCase& c = GetParam();
    addOldJpegTiff(QStringLiteral("old.tif"), blockPages(3));
    tiff().TIFFConvertModeOptions = c.mode;
    allPages();
    // The header's page number reads the clock on every page: the second
    // page ends the build there.
    sheet.snapshot.HeaderFooter.Header.TextContent = QStringLiteral("#[PageNumber] #[BuildTime]");
    auto job = makeJob();
    // The clock needs a way to reach the job during the run; the unique_ptr keeps ownership and
    // outlives run().
    CCreatingDestinationPDFFileDlg* running = job.get();
    int calls = 0;
    composer.SetClock([&calls, running, c]() {
        // Call 1 lets the first page through, so the copy is in use when call 2 ends the build.
        // The test is for exactly 2, so any later call just returns the time.
        if (++calls == 2) {
            switch (c.ending) {
            // Cancelling only tells the job to stop and then still returns a time, so the page at
            // hand gets its header; the other two endings leave the clock by an exception.
            case Ending::Cancel: running->OnCancelButton(); break;
            case Ending::LibraryError:
                throw PdfLibError(PdfErrImageDamaged, PdfLibError::Category::Damaged, "old.tif is damaged");
            case Ending::Fault: throw std::runtime_error("fault");
            }
        }
        return QDateTime(QDate(2026, 12, 24), QTime(9, 5, 7));
    });
    run(*job);

    EXPECT_TRUE(dataFiles().isEmpty()) << dataFiles().join(QLatin1Char('|')).toStdString();
    // value() gives an empty string for index -1, so a build without any prompt fails the
    // comparison below instead of reading outside the list.
    const QString last = prompts.texts().value(prompts.texts().size() - 1);
    // A library error has a message of its own, while a general exception must end with the same
    // text as a cancel.
    if (c.ending == Ending::LibraryError)
        EXPECT_TRUE(last.startsWith(QStringLiteral("Building process stopped because of an error.")))
            << last.toStdString();
    else
        EXPECT_EQ(last, kCanceled);
}

// Runs the three endings in both modes, since an open document for the whole source and one for
// each page are abandoned at different points.
INSTANTIATE_TEST_SUITE_P(Endings, TiffCopyEndingTest,
                         ::testing::Values(EndingCase{"CancelIntoOneFile", Ending::Cancel, 1},
                                           EndingCase{"CancelFilePerPage", Ending::Cancel, 0},
                                           EndingCase{"LibraryErrorIntoOneFile", Ending::LibraryError, 1},
                                           EndingCase{"LibraryErrorFilePerPage", Ending::LibraryError, 0},
                                           EndingCase{"FaultIntoOneFile", Ending::Fault, 1},
                                           EndingCase{"FaultFilePerPage", Ending::Fault, 0}),
                         [](const ::testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

} // namespace
