/*
 * Builds real PDF files from images and PDF pages, then judges them by reading them back: page
 * count and size, text, and the colour of rendered points. Image tests mostly go through the
 * fixture, which turns a snapshot into job settings and then creates, begins, fills and finishes
 * one document. Tests that need an imported PDF, a stamper that throws or a scripted job host run
 * those steps themselves, in the same order. The placer reports failure by returning false, while
 * errors of the PDF layer pass through it as exceptions.
 */
#include "engine/compose/CPagePlacer.h"
#include "engine/compose/CDestinationDocument.h"
#include "engine/compose/CJobSettingsLoader.h"
#include "engine/compose/IPageLoopHost.h"
#include "engine/compose/IPageStamper.h"
#include "engine/settings/CJobSettingsDefaults.h"
#include "engine/settings/PDFBuildSettings.h"
#include "engine/settings/PDFSettingsSnapshot.h"
#include "ImageFixtures.h"
#include "PdfCheck.h"
#include "pdflib/PdfLib.h"
#include "PdfTestImages.h"
#include "RecordingJobMessages.h"
#include "TempDir.h"

#include <QColor>
#include <QImage>

#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

namespace {

// Image i of a sheet gets colour i, so the colour seen in a cell tells which image landed there.
const QList<QColor> kColours = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::magenta, Qt::cyan};

class PlacerFixture : public ::testing::Test
{
protected:
    // A solid PNG of `width` x `height` pixels at 72 dpi (one pixel a point).
    QString solidPng(const QString& name, QColor colour, int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colour);
        // 2835 dots a metre times 0.0254 is 72.009 dpi, so a 200 pixel side comes out as 199.98
        // points. Size checks therefore need a tolerance.
        image.setDotsPerMeterX(2835);
        image.setDotsPerMeterY(2835);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(ImageFixtures::writeImage(path, image, "PNG"));
        return path;
    }

    std::unique_ptr<PDFBuildSettings> settings(const PDFSettingsSnapshot& snapshot)
    {
        auto s = std::make_unique<PDFBuildSettings>();
        // Defaults go in first and the snapshot is loaded over them; in the other order the
        // defaults could overwrite what the test chose.
        CJobSettingsDefaults::SetDefaultBuildSettings(*s);
        CJobSettingsLoader::LoadBuildSettings(*s, snapshot);
        return s;
    }

    // Builds one document of the images, each with `rotation`; returns the
    // results of the placing calls.
    std::vector<bool> build(PDFBuildSettings& s, const QString& output, const QStringList& images,
                            SourceFileType type = SourceTypePng, const QString& rotation = QStringLiteral("0"))
    {
        std::vector<bool> placed;
        // The last argument is false for documents made of images; the tests that import PDF pages
        // pass true.
        CDestinationDocument document(s, messages, false);
        EXPECT_TRUE(document.CreatePdfObject(output));
        EXPECT_TRUE(document.BeginDestinationDocument(output));
        EXPECT_TRUE(document.ApplyBuildDocumentSettings());
        CPagePlacer placer(document, s);
        int converted = 0;
        for (int i = 0; i < images.size(); ++i) {
            // A failed image adds false and the loop goes on, so entry i of the result belongs to
            // image i.
            placed.push_back(placer.BuildImageFilePage(images[i], type, rotation, i));
            converted += placed.back() ? 1 : 0;
        }
        pagesBegun = document.PageCounter;
        // Finish is told how many images were placed, whether the last one was, and the build
        // mode. The test for an empty list matters because back() on an empty vector is undefined.
        document.Finish(converted, placed.empty() ? 0 : int(placed.back()), s.General.BuildMode);
        return placed;
    }

    TempDir dir;
    RecordingJobMessages messages;
    // Page count of the latest build(), kept here because the document itself ends with that call.
    int pagesBegun = 0;
};

// The colour at a point given in PDF points from the lower-left corner of a
// page rendered at 72 dpi.
QColor colourAt(const QImage& page, double x, double y)
{
    // PDF heights count from the bottom and image rows from the top: on a page 842 high, y = 10
    // reads row 832. y must be above 0, since y = 0 would name a row past the last one.
    return page.pixelColor(int(x), int(page.height() - y));
}

// Page sizes within half a point: 2835 dots a metre is 72.009 dpi.
void expectSizes(const QList<QSizeF>& seen, const QList<QSizeF>& expected)
{
    // Stops the loop from indexing past the shorter list. A fatal assertion in a helper leaves
    // just the helper, so the calling test still runs its remaining checks.
    ASSERT_EQ(seen.size(), expected.size());
    for (qsizetype i = 0; i < seen.size(); ++i) {
        EXPECT_NEAR(seen[i].width(), expected[i].width(), 0.5) << "page " << i + 1;
        EXPECT_NEAR(seen[i].height(), expected[i].height(), 0.5) << "page " << i + 1;
    }
}

bool near(const QColor& a, const QColor& b)
{
    // Up to 39 steps a channel are allowed for rendering. The test colours and white differ by 255
    // in at least one channel, so no two of them can be confused.
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40
           && std::abs(a.blue() - b.blue()) < 40;
}

// Fault guarded (as reported): fax and scanner pages, CCITT G3 and G4
// whose data is copied as it stands, were said to come out unturned
// whatever their orientation. Built at "Auto Size", each of the eight
// orientations of each kind shows the picture upright, its page's sides
// swapped for a quarter turn, as every other kind of image.
TEST_F(PlacerFixture, BilevelTiffPagesAreTurnedByTheirOrientation)
{
    PDFSettingsSnapshot snapshot;
    snapshot.General.BuildMode = 1;
    snapshot.PageOptions.PageSizeStandard_ComboIndex = 0;
    auto s = settings(snapshot);
    // Fax data holds black and white alone, hence the threshold. The sides differ, 40 by 24, so a
    // quarter turn that was missed changes the page size.
    const QImage picture = PdfTestImages::thresholded(ImageFixtures::pattern(40, 24, 3));
    QStringList images;
    for (const char* layout : {"g4", "g3", "g3-2d"}) {
        for (int orientation = 1; orientation <= 8; ++orientation) {
            const QString path = dir.filePath(QStringLiteral("%1-%2.tif").arg(layout).arg(orientation));
            // The pixels are stored already turned, so that applying the orientation tag brings
            // the picture back upright. Three layouts in eight orientations give 24 files, one
            // page each.
            ASSERT_TRUE(PdfTestImages::writeTiffImage(path, PdfTestImages::storedForOrientation(picture, orientation),
                                                      layout, orientation));
            images << path;
        }
    }
    const QString output = dir.filePath(QStringLiteral("faxes.pdf"));
    EXPECT_EQ(build(*s, output, images, SourceTypeTiff), std::vector<bool>(size_t(images.size()), true));
    QString report;
    ASSERT_TRUE(PdfCheck::qpdfCheck(output, &report)) << report.toStdString();
    ASSERT_EQ(PdfCheck::pageCount(output), images.size());
    for (int page = 1; page <= images.size(); ++page) {
        // Four pixels a point: the centre of each shows its pixel of the picture.
        const QImage rendered = PdfCheck::renderPage(output, page, 288);
        // 288 dpi is four pixels a point, so the upright page renders as 160 x 96. A page left on
        // its side would be 96 x 160 and stop the test here, before pixels are read outside the
        // image.
        ASSERT_EQ(rendered.size(), picture.size() * 4) << images[page - 1].toStdString();
        // Grey divided by 128 is 0 for dark and 1 for light, so slight differences of shade do not
        // count. Each of the 960 picture pixels that comes out on the other side adds one.
        int wrong = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x)
                wrong += qGray(rendered.pixel(4 * x + 2, 4 * y + 2)) / 128 != qGray(picture.pixel(x, y)) / 128;
        }
        EXPECT_EQ(wrong, 0) << images[page - 1].toStdString();
    }
}

TEST_F(PlacerFixture, FourPerPageOnA4With10mmMarginsPutsSixImagesInTheirCells)
{
    PDFSettingsSnapshot snapshot;
    snapshot.General.BuildMode = 1;
    snapshot.PageOptions.PageSizeStandard_ComboIndex = 5;
    snapshot.PageOptions.PageSizeUnits_ComboIndex = 0; // millimetres
    // Ten millimetres are 10 * 72 / 25.4 = 28.3465 points, the margin the expected cell positions
    // start from.
    snapshot.PageOptions.PageSizeMarginTop = snapshot.PageOptions.PageSizeMarginLeft = 10;
    snapshot.PageOptions.PageSizeMarginBottom = snapshot.PageOptions.PageSizeMarginRight = 10;
    // Index 3 is four images a page in two columns and two rows, so six images need two pages and
    // leave two cells of the second one empty.
    snapshot.PageOptions.ImagesPerPageImages_ComboIndex = 3;
    auto s = settings(snapshot);
    QStringList images;
    for (int i = 0; i < 6; ++i)
        images << solidPng(QStringLiteral("%1.png").arg(i), kColours[i], 200, 300);
    const QString output = dir.filePath(QStringLiteral("sheet.pdf"));
    EXPECT_EQ(build(*s, output, images), std::vector<bool>(6, true));
    ASSERT_TRUE(messages.silent()) << messages.join(QLatin1Char('\n')).toStdString();

    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(output, &report)) << report.toStdString();
    ASSERT_EQ(PdfCheck::pageSizes(output), (QList<QSizeF>{QSizeF(595, 842), QSizeF(595, 842)}));
    // Across from top left: cells 0 1 / 2 3; the centre of each cell shows its image.
    const double margin = 28.3465;
    // The cell size is taken from the job's settings after the build, so the positions below test
    // where cells stand and not how large they are.
    const double cw = s->CellWidth;
    const double ch = s->CellHeight;
    // Columns are 11 points apart and rows 16. Heights count from the bottom, so the top row is
    // the one that adds a cell and a gap.
    const double centreX[] = {margin + cw / 2, margin + cw + 11 + cw / 2};
    const double centreY[] = {margin + ch + 16 + ch / 2, margin + ch / 2}; // top row, bottom row
    for (int page = 1; page <= 2; ++page) {
        const QImage rendered = PdfCheck::renderPage(output, page, 72);
        ASSERT_FALSE(rendered.isNull());
        for (int cell = 0; cell < 4; ++cell) {
            // On page 2, cell 1 is image 1 * 4 + 1 = 5, the last one; cells 2 and 3 give 6 and 7,
            // which do not exist, and must stay white.
            const int image = (page - 1) * 4 + cell;
            const QColor seen = colourAt(rendered, centreX[cell % 2], centreY[cell / 2]);
            const QColor expected = image < 6 ? kColours[image] : QColor(Qt::white);
            EXPECT_TRUE(near(seen, expected))
                << "page " << page << " cell " << cell << " shows " << seen.name().toStdString();
        }
        // The margins stay empty.
        EXPECT_TRUE(near(colourAt(rendered, 10, 10), Qt::white));
        // The opposite corner: the right margin starts at about 566.7 and the top one at about
        // 813.7, so this point lies in both.
        EXPECT_TRUE(near(colourAt(rendered, 585, 832), Qt::white));
    }
}

TEST_F(PlacerFixture, AutoSizeGivesEachPageItsImagesSize)
{
    PDFSettingsSnapshot snapshot;
    snapshot.General.BuildMode = 1;
    snapshot.PageOptions.PageSizeStandard_ComboIndex = 0;
    snapshot.PageOptions.ImagesPerPageImages_ComboIndex = 3; // ignored without a fixed size
    auto s = settings(snapshot);
    // One upright, one wide and one square image, so a page that kept the size of the one before
    // it would be noticed.
    const QStringList images = {solidPng(QStringLiteral("a.png"), Qt::red, 100, 200),
                                solidPng(QStringLiteral("b.png"), Qt::green, 300, 150),
                                solidPng(QStringLiteral("c.png"), Qt::blue, 50, 50)};
    const QString output = dir.filePath(QStringLiteral("auto.pdf"));
    build(*s, output, images);
    expectSizes(PdfCheck::pageSizes(output), {QSizeF(100, 200), QSizeF(300, 150), QSizeF(50, 50)});
    EXPECT_TRUE(PdfCheck::qpdfCheck(output));
}

TEST_F(PlacerFixture, AutoSizePageFollowsTheSourcesRotation)
{
    PDFSettingsSnapshot snapshot;
    snapshot.PageOptions.PageSizeStandard_ComboIndex = 0;
    auto s = settings(snapshot);
    const QString output = dir.filePath(QStringLiteral("turned.pdf"));
    // The quarter turn swaps the sides, so the 100 x 200 image needs a page of 200 x 100.
    build(*s, output, {solidPng(QStringLiteral("a.png"), Qt::red, 100, 200)}, SourceTypePng, QStringLiteral("90"));
    expectSizes(PdfCheck::pageSizes(output), {QSizeF(200, 100)});
}

TEST_F(PlacerFixture, OneToOneWithAFixedSizeBoxesTheImageBetweenTheMargins)
{
    PDFSettingsSnapshot snapshot;
    snapshot.PageOptions.PageSizeStandard_ComboIndex = 9; // Letter
    snapshot.PageOptions.PageSizeUnits_ComboIndex = 2; // inches
    // Only the left and bottom margins are set, one inch or 72 points each. On a Letter page of
    // 612 x 792 that leaves a box of 540 x 720 reaching to the top and right edges.
    snapshot.PageOptions.PageSizeMarginLeft = 1;
    snapshot.PageOptions.PageSizeMarginBottom = 1;
    snapshot.PageOptions.ImagesPerPageImages_ComboIndex = 3; // no cells in "One to One"
    // The square image is stretched to the box, 13.5 times across and 18 times up. A fit that kept
    // its proportions would leave part of the box white, and the point near the top right corner
    // would catch it.
    snapshot.ImageLayout.ImageFitIntoPDFPage_ScalingAuto_ComboIndex = 1; // entire: fill the box
    auto s = settings(snapshot);
    const QString output = dir.filePath(QStringLiteral("boxed.pdf"));
    build(*s, output,
          {solidPng(QStringLiteral("a.png"), Qt::blue, 40, 40), solidPng(QStringLiteral("b.png"), Qt::red, 40, 40)});
    // Two pages for two images, although the four-image layout is chosen above.
    ASSERT_EQ(PdfCheck::pageCount(output), 2);
    const QImage page = PdfCheck::renderPage(output, 1, 72);
    EXPECT_TRUE(near(colourAt(page, 70, 70), Qt::white)); // inside the margins
    EXPECT_TRUE(near(colourAt(page, 76, 76), Qt::blue));
    EXPECT_TRUE(near(colourAt(page, 608, 788), Qt::blue)); // up to the page's edge
    EXPECT_TRUE(near(colourAt(PdfCheck::renderPage(output, 2, 72), 300, 400), Qt::red));
}

TEST_F(PlacerFixture, AFileOfAnotherTypeIsPlacedThroughAutoAndGarbageIsNot)
{
    auto s = settings(PDFSettingsSnapshot{});
    const QString png = solidPng(QStringLiteral("really-a-png.jpg"), Qt::green, 30, 30);
    const QString garbage = dir.writeFile(QStringLiteral("broken.jpg"), QByteArray(500, 'x'));
    const QString output = dir.filePath(QStringLiteral("mixed.pdf"));
    // Both files are announced as JPEG. The first is a PNG under a wrong name and is still placed,
    // so the announced type is no more than a first try; the second has no image data at all.
    EXPECT_EQ(build(*s, output, {png, garbage}, SourceTypeJpeg), (std::vector<bool>{true, false}));
    EXPECT_EQ(pagesBegun, 1); // nothing begun for the image that failed
    EXPECT_TRUE(messages.silent());
}

TEST_F(PlacerFixture, NothingPlacedLeavesNoFile)
{
    auto s = settings(PDFSettingsSnapshot{});
    const QString garbage = dir.writeFile(QStringLiteral("broken.png"), QByteArray(500, 'x'));
    const QString output = dir.filePath(QStringLiteral("none.pdf"));
    // With no image placed, Finish receives zero for both its count and its last result, and no
    // output may appear on disk.
    EXPECT_EQ(build(*s, output, {garbage}), (std::vector<bool>{false}));
    EXPECT_FALSE(QFile::exists(output));
}

TEST_F(PlacerFixture, PagesOfASourcePdfFillTheCells)
{
    const QString source = dir.filePath(QStringLiteral("source.pdf"));
    // The third page lies on its side. At two a page, pages 1 and 2 share the first sheet and page
    // 3 starts the second.
    ASSERT_TRUE(ImageFixtures::writePdf(source, {QSizeF(595, 842), QSizeF(595, 842), QSizeF(842, 595)}));
    PDFSettingsSnapshot snapshot;
    snapshot.General.BuildMode = 1;
    snapshot.PageOptions.ImagesPerPageImages_ComboIndex = 1; // two per page
    auto s = settings(snapshot);
    const QString output = dir.filePath(QStringLiteral("imported.pdf"));
    {
        CDestinationDocument document(*s, messages, true);
        ASSERT_TRUE(document.CreatePdfObject(output));
        ASSERT_TRUE(document.BeginDestinationDocument(output));
        ASSERT_TRUE(document.ApplyBuildDocumentSettings());
        // The source is opened in the same PDF object that writes the output, stays open while its
        // pages are placed and is closed before Finish. A negative handle means failure; 0 is a
        // valid one.
        const int pdi = PDF_open_pdi_document(document.Pdf(), source.toUtf8().constData(), 0, "");
        ASSERT_GE(pdi, 0) << PDF_get_errmsg(document.Pdf());
        CPagePlacer placer(document, *s);
        for (int page = 1; page <= 3; ++page)
            EXPECT_TRUE(placer.PlacePdfPageForBuild(pdi, page, QStringLiteral("0"), 0));
        // A page number past the end gives false and not an exception, and the check for silence
        // below shows that no message is recorded either.
        EXPECT_FALSE(placer.PlacePdfPageForBuild(pdi, 9, QStringLiteral("0"), 0)); // no such page
        PDF_close_pdi(document.Pdf(), pdi);
        document.Finish(1, 1, 1);
    }
    EXPECT_TRUE(messages.silent()) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(PdfCheck::pageCount(output), 2);
    const QString text = PdfCheck::text(output, 1);
    EXPECT_TRUE(text.contains(QLatin1String("Page1")) || text.contains(QLatin1String("Page 1"))) << text.toStdString();
    EXPECT_TRUE(PdfCheck::qpdfCheck(output));
}

// A stamper that fails on the page it is given, with a fault of the
// program or an error of the PDF layer.
class FailingStamper : public IPageStamper
{
public:
    explicit FailingStamper(bool libraryError)
        : m_libraryError(libraryError)
    {
    }
    void StampPage(PDF*, PDFBuildSettings&, int, int, int pageNumber) override
    {
        // Page 1 passes, so the fault strikes a document that already holds one good page.
        if (pageNumber < 2)
            return;
        // The two kinds of exception part ways in the placer: a PdfLibError reaches the caller,
        // while another standard exception becomes a false result and marks the document as
        // failed.
        if (m_libraryError)
            throw PdfLibError(PdfErrInternal, PdfLibError::Category::Internal, "stamp failed");
        throw std::runtime_error("fault while stamping");
    }

private:
    bool m_libraryError;
};

// After a fault on a page the half-made document used to be left behind.
TEST_F(PlacerFixture, FaultOnAPageGivesTheDocumentUpAndKeepsTheOldFile)
{
    PDFSettingsSnapshot snapshot;
    snapshot.General.BuildMode = 1;
    auto s = settings(snapshot);
    // The output path is already taken by a file whose content must survive the failed build
    // unchanged.
    const QString output = dir.writeFile(QStringLiteral("Album.pdf"), "the user's old album");
    FailingStamper stamper(false);
    CDestinationDocument document(*s, messages, false);
    ASSERT_TRUE(document.CreatePdfObject(output) && document.BeginDestinationDocument(output));
    ASSERT_TRUE(document.ApplyBuildDocumentSettings());
    CPagePlacer placer(document, *s, &stamper);
    const QString a = solidPng(QStringLiteral("a.png"), Qt::red, 20, 20);
    EXPECT_TRUE(placer.BuildImageFilePage(a, SourceTypePng, QStringLiteral("0"), 0));
    // This would be page 2, where the stamper throws. The placer turns that into false, sets
    // SourceFailed and leaves no page open, which the next two checks confirm.
    EXPECT_FALSE(placer.BuildImageFilePage(a, SourceTypePng, QStringLiteral("0"), 1));
    EXPECT_TRUE(document.SourceFailed);
    EXPECT_EQ(document.PageOpen, 0);
    // One image was converted but the last one failed. Despite the good first page, the document
    // is dropped and not written over the old file.
    document.Finish(1, 0, 1);
    EXPECT_FALSE(document.HasPdfObject());
    EXPECT_EQ(readFileBytes(output), QByteArray("the user's old album"));
    // The full listing also rules out a half-written file left under some other name.
    EXPECT_EQ(dir.fileNames(), (QStringList{QStringLiteral("Album.pdf"), QStringLiteral("a.png")}));
}

TEST_F(PlacerFixture, PdfLayerErrorsReachTheCaller)
{
    auto s = settings(PDFSettingsSnapshot{});
    FailingStamper stamper(true);
    const QString output = dir.filePath(QStringLiteral("x.pdf"));
    CDestinationDocument document(*s, messages, false);
    ASSERT_TRUE(document.CreatePdfObject(output) && document.BeginDestinationDocument(output));
    CPagePlacer placer(document, *s, &stamper);
    const QString a = solidPng(QStringLiteral("a.png"), Qt::red, 20, 20);
    EXPECT_TRUE(placer.BuildImageFilePage(a, SourceTypePng, QStringLiteral("0"), 0));
    // The error leaves the placer as it is, and SourceFailed stays unset: that flag is for faults
    // the placer handles itself.
    EXPECT_THROW(placer.BuildImageFilePage(a, SourceTypePng, QStringLiteral("0"), 1), PdfLibError);
    EXPECT_FALSE(document.SourceFailed);
}

// A job whose questions are answered from a script.
class ScriptedLoopHost : public IPageLoopHost
{
public:
    bool cancelled = false;
    bool quiet = false;
    bool answerYes = true;
    bool tickAlwaysSkip = false;
    // Page numbers in the order the questions came, so a test sees both which failures were asked
    // about and which were passed over.
    std::vector<int> asked;
    int lastDone = -1;

    bool IsCancelled() override { return cancelled; }
    void Cancel() override { cancelled = true; }
    void ShowPageProgress(int done, int) override { lastDone = done; }
    bool SkipsFailedPagesQuietly() override { return quiet; }
    void AskSkipPage(int pageNumber) override
    {
        asked.push_back(pageNumber);
        // Answering no cancels the job, and the loop learns of it through IsCancelled. Neither
        // this flag nor `quiet` is ever cleared here, so one answer holds for the rest of the job.
        cancelled = cancelled || !answerYes;
        quiet = quiet || tickAlwaysSkip;
    }
};

// One row of the table: the first three flags script the host, `pages` is the list to import, and
// the last two fields are the questions and the page count expected. The source has three pages,
// so numbers above 3 are the ones that fail.
struct LoopCase {
    const char* name;
    bool quiet;
    bool answerYes;
    bool tick;
    std::vector<int> pages;
    std::vector<int> asked;
    int placedPages;
};

// The fixture already derives from ::testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class PdfPageLoop : public PlacerFixture, public ::testing::WithParamInterface<LoopCase>
{
};

TEST_P(PdfPageLoop, AsksAboutFailedPagesAsTheJobSays)
{
    const LoopCase& c = GetParam();
    const QString source = dir.filePath(QStringLiteral("source.pdf"));
    ASSERT_TRUE(ImageFixtures::writePdf(source, {QSizeF(300, 400), QSizeF(300, 400), QSizeF(300, 400)}));
    auto s = settings(PDFSettingsSnapshot{});
    const QString output = dir.filePath(QStringLiteral("out.pdf"));
    ScriptedLoopHost host;
    host.quiet = c.quiet;
    host.answerYes = c.answerYes;
    host.tickAlwaysSkip = c.tick;
    bool anyPlaced = false;
    {
        CDestinationDocument document(*s, messages, true);
        ASSERT_TRUE(document.CreatePdfObject(output) && document.BeginDestinationDocument(output));
        ASSERT_TRUE(document.ApplyBuildDocumentSettings());
        const int pdi = PDF_open_pdi_document(document.Pdf(), source.toUtf8().constData(), 0, "");
        ASSERT_GE(pdi, 0);
        CPagePlacer placer(document, *s);
        // The result tells whether at least one page was placed, and it decides below whether
        // Finish counts the source as a success.
        anyPlaced = placer.BuildPdfFilePages(pdi, c.pages, QStringLiteral("0"), 0, host, messages);
        PDF_close_pdi(document.Pdf(), pdi);
        document.Finish(1, anyPlaced ? 1 : 0, 0);
    }
    EXPECT_EQ(host.asked, c.asked);
    EXPECT_EQ(anyPlaced, c.placedPages > 0);
    // A page count of -1 stands for an output that is not there, as expected when no page was
    // placed.
    EXPECT_EQ(PdfCheck::pageCount(output), c.placedPages > 0 ? c.placedPages : -1);
    EXPECT_TRUE(messages.silent());
}

// In "YesGoesOn" page 1 is placed, 9 is asked about, 2 is placed and 8 is asked about: two pages.
// With the box ticked at 9, the failure of 8 goes by unasked. In "NoCancels" the refusal at 9 ends
// the loop, so page 2 is not placed although it exists.
INSTANTIATE_TEST_SUITE_P(Answers, PdfPageLoop,
                         ::testing::Values(LoopCase{"YesGoesOn", false, true, false, {1, 9, 2, 8}, {9, 8}, 2},
                                           LoopCase{
                                               "TickedBoxSkipsLaterFailures", false, true, true, {9, 1, 8}, {9}, 1},
                                           LoopCase{"NoCancels", false, false, false, {1, 9, 2}, {9}, 1},
                                           LoopCase{"QuietSkipsWithoutAsking", true, true, false, {9, 3, 8}, {}, 1},
                                           LoopCase{"NothingPlaced", true, true, false, {7, 8}, {}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
