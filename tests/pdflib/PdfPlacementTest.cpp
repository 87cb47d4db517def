/*
 * Places images and imported pages, renders the result and measures where the ink landed. placed
 * builds a 400 x 400 page around a callback and returns the inked box in page coordinates; fitAt
 * narrows that to one PDF_fit_image call, and near compares boxes with a pixel of slack. The
 * expected boxes follow from the 100 x 50 point image of solidImage, so changing its size or
 * resolution changes nearly all of them. Turns are also checked pixel by pixel, since a box alone
 * cannot tell west from east.
 */
#include "pdflib/PdfLib.h"

#include "ImageFixtures.h"
#include "PdfCheck.h"
#include "PdfTestImages.h"
#include "PdfTestUtil.h"
#include "TempDir.h"

#include <QPainter>

#include <functional>
#include <gtest/gtest.h>

namespace {

// A solid 100 x 50 pixel image, 100 x 50 points at its 72 dpi.
QString solidImage(const TempDir& dir)
{
    const QString path = dir.filePath("solid.tif");
    QImage image(100, 50, QImage::Format_RGB32);
    image.fill(qRgb(200, 30, 30));
    EXPECT_TRUE(ImageFixtures::writeTiff(path, {image}, 5 /* LZW */, 72));
    return path;
}

// Rectangles compared to a pixel: edges of a drawn image may take in the
// pixel they touch.
::testing::AssertionResult near(const QRect& actual, const QRect& expected)
{
    // The slack applies to each edge, so a width may be off by two: edges 49 and 150 pass against
    // 50 and 149, a width of 102 against 100.
    const bool close = std::abs(actual.left() - expected.left()) <= 1 && std::abs(actual.top() - expected.top()) <= 1
                       && std::abs(actual.right() - expected.right()) <= 1
                       && std::abs(actual.bottom() - expected.bottom()) <= 1;
    if (close)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << actual.x() << "," << actual.y() << " " << actual.width() << "x"
                                         << actual.height() << ", expected " << expected.x() << "," << expected.y()
                                         << " " << expected.width() << "x" << expected.height();
}

// Where the image lands on a 400 x 400 page, in page coordinates
// (x, y of the lower-left corner, width, height).
QRect placed(const TempDir& dir, const std::function<void(PDF*, int)>& place)
{
    const QString out = dir.filePath("placed.pdf");
    PdfPtr p = newPdf();
    EXPECT_EQ(beginDocument(p.get(), out), 1);
    // The image is loaded before the page begins, and the callback gets its handle with the page
    // already open.
    const int image = PDF_load_image(p.get(), "auto", utf8(solidImage(dir)).c_str(), 0, "");
    PDF_begin_page(p.get(), 400, 400);
    place(p.get(), image);
    PDF_end_page(p.get());
    PDF_close(p.get());
    const QRect ink = PdfTestImages::inkBox(PdfCheck::renderPage(out, 1));
    // The rendering counts y downwards from the top, the page upwards from the bottom. An image 50
    // high standing at y 50 has its top at row 300, and 400 - 300 - 50 gives 50 again.
    return QRect(ink.x(), 400 - ink.y() - ink.height(), ink.width(), ink.height());
}

QRect fitAt(const TempDir& dir, double x, double y, const char* options)
{
    return placed(dir, [&](PDF* p, int image) { PDF_fit_image(p, image, x, y, options); });
}

} // namespace

TEST(PdfPlacementTest, FitMethods)
{
    TempDir dir;
    EXPECT_TRUE(near(fitAt(dir, 50, 50, ""), QRect(50, 50, 100, 50))) << "nofit at the reference point";
    EXPECT_TRUE(near(fitAt(dir, 50, 50, "scale 0.5"), QRect(50, 50, 50, 25)));
    // Meet takes the smaller of 200/100 and 200/50, so the image becomes 200 x 100 and leaves 100
    // points of height. Position is a percentage of that rest: 100 puts y at 150, and 50 in the
    // next check puts it at 100.
    EXPECT_TRUE(
        near(fitAt(dir, 50, 50, "boxsize {200 200} position {0 100} fitmethod meet"), QRect(50, 150, 200, 100)));
    EXPECT_TRUE(
        near(fitAt(dir, 50, 50, "boxsize {200 200} position {50 50} fitmethod meet"), QRect(50, 100, 200, 100)));
    // Entire scales each axis on its own, here by 2 and by 4, and so gives up the proportions.
    EXPECT_TRUE(near(fitAt(dir, 50, 50, "boxsize {200 200} fitmethod entire"), QRect(50, 50, 200, 200)));
    // Slice takes the larger factor, 2, which makes the image 200 x 100; what exceeds the 100 x
    // 100 box is cut off.
    EXPECT_TRUE(
        near(fitAt(dir, 50, 50, "boxsize {100 100} position {50 50} fitmethod slice"), QRect(50, 50, 100, 100)));
    EXPECT_TRUE(near(fitAt(dir, 50, 50, "boxsize {60 30} fitmethod clip"), QRect(50, 50, 60, 30)));
    // At its own size the image leaves 100 points of width, and position 100 uses them all: x is
    // 50 + 100.
    EXPECT_TRUE(
        near(fitAt(dir, 50, 50, "boxsize {200 200} position {100 0} fitmethod nofit"), QRect(150, 50, 100, 50)));
    EXPECT_TRUE(near(fitAt(dir, 50, 50, "boxsize {200 200} position {50 50} fitmethod nofit scale 2"),
                     QRect(50, 100, 200, 100)));
    // The option replaces the image's own 72 dpi: 100 pixels at 144 dpi are 50 points. With two
    // values the first is for x and the second for y, so 50 pixels at 36 dpi are 100 points high.
    EXPECT_TRUE(near(fitAt(dir, 0, 0, "dpi 144"), QRect(0, 0, 50, 25)));
    EXPECT_TRUE(near(fitAt(dir, 0, 0, "dpi {144 36}"), QRect(0, 0, 50, 100)));
}

TEST(PdfPlacementTest, OrientationTurnsCounterClockwise)
{
    TempDir dir;
    // The turned image still has its lower-left corner at the reference point; it does not swing
    // out to the left of it.
    EXPECT_TRUE(near(fitAt(dir, 50, 50, "orientate west"), QRect(50, 50, 50, 100)));
    EXPECT_TRUE(near(fitAt(dir, 50, 50, "orientate south"), QRect(50, 50, 100, 50)));
    // Turned, the image is 50 x 100; meet scales it by 3 to 150 x 300. Half of the 150 points left
    // over puts x at 50 + 75 = 125.
    EXPECT_TRUE(near(fitAt(dir, 50, 50, "boxsize {300 300} position {50 50} fitmethod meet orientate east"),
                     QRect(125, 50, 150, 300)));

    // The pixels show the turn: west is a quarter turn counter-clockwise.
    const QImage image = ImageFixtures::pattern(40, 20, 6).convertToFormat(QImage::Format_RGB32);
    const QString source = dir.filePath("pattern.png");
    ASSERT_TRUE(ImageFixtures::writeImage(source, image, "PNG"));
    // Qt's rotation runs clockwise on an image, whose y axis points down, so the counter-clockwise
    // west is -90.
    const std::pair<const char*, int> turns[] = {{"west", -90}, {"south", 180}, {"east", 90}};
    for (const auto& [word, qtDegrees] : turns) {
        const QString out = dir.filePath("turned.pdf");
        PdfPtr p = newPdf();
        ASSERT_EQ(beginDocument(p.get(), out), 1);
        const int handle = PDF_load_image(p.get(), "png", utf8(source).c_str(), 0, "");
        PDF_begin_page(p.get(), 595, 842);
        // At 18 dpi a source pixel covers 72 / 18 = 4 points, and adjustpage shrinks the page to
        // the image, so the rendering holds nothing but blocks of 4 x 4 pixels.
        const std::string options = std::string(" adjustpage dpi 18 orientate ") + word + " ";
        PDF_fit_image(p.get(), handle, 0, 0, options.c_str());
        PDF_end_page(p.get());
        PDF_close(p.get());
        const QImage page = PdfCheck::renderPage(out, 1);
        QImage sampled(page.width() / 4, page.height() / 4, QImage::Format_RGB32);
        // Offset 2 reads the middle of each block, away from edges where neighbouring colours
        // might blend.
        for (int y = 0; y < sampled.height(); ++y)
            for (int x = 0; x < sampled.width(); ++x)
                sampled.setPixel(x, y, page.pixel(4 * x + 2, 4 * y + 2));
        const QImage expected = image.transformed(QTransform().rotate(qtDegrees));
        EXPECT_EQ(PdfCheck::maxChannelDifference(sampled, expected), 0) << word;
    }
}

TEST(PdfPlacementTest, GraphicsStateMovesAndTurnsTheCoordinates)
{
    TempDir dir;
    // The turned image covers x 150 to 200 and y 100 to 200. The small one reaches the origin only
    // if PDF_restore undid both the shift and the turn, which stretches the common box to 0, 0.
    const QRect box = placed(dir, [](PDF* p, int image) {
        PDF_save(p);
        PDF_translate(p, 200, 100);
        PDF_rotate(p, 90);
        PDF_fit_image(p, image, 0, 0, "");
        PDF_restore(p);
        PDF_fit_image(p, image, 0, 0, "scale 0.1");
    });
    EXPECT_TRUE(near(box, QRect(0, 0, 200, 200))) << "the turned image and the small one at the origin";
    const QRect turned = placed(dir, [](PDF* p, int image) {
        PDF_save(p);
        PDF_translate(p, 200, 100);
        PDF_rotate(p, 90);
        PDF_fit_image(p, image, 0, 0, "");
        PDF_restore(p);
    });
    EXPECT_TRUE(near(turned, QRect(150, 100, 50, 100)));
}

TEST(PdfPlacementTest, RestoreWithoutSaveIsAnError)
{
    PdfPtr p = newPdf();
    ASSERT_EQ(PDF_begin_document(p.get(), "", 0, ""), 1);
    PDF_begin_page(p.get(), 100, 100);
    EXPECT_THROW(PDF_restore(p.get()), PdfLibError);
    EXPECT_EQ(PDF_get_errnum(p.get()), PdfErrScope);
}

TEST(PdfPlacementTest, ImportedPageMeetsTheBox)
{
    TempDir dir;
    const QString source = dir.filePath("source.pdf");
    ASSERT_TRUE(ImageFixtures::writePdf(source, {QSizeF(300, 400)}));
    const QString out = dir.filePath("out.pdf");
    PdfPtr p = newPdf();
    ASSERT_EQ(beginDocument(p.get(), out), 1);
    const int doc = PDF_open_pdi(p.get(), utf8(source).c_str(), "", 0);
    const int page = PDF_open_pdi_page(p.get(), doc, 1, "");
    PDF_begin_page(p.get(), 595, 842);
    PDF_fit_pdi_page(p.get(), page, 28.35, 28.35,
                     "boxsize {538.3 785.3} position {50 50}  fitmethod meet  orientate west");
    PDF_end_page(p.get());
    PDF_close(p.get());
    // Turned, the page is 400 x 300; it meets a box 538.3 wide: 538.3 x 403.7.
    const QImage render = PdfCheck::renderPage(out, 1);
    const QRect ink = PdfTestImages::inkBox(render);
    EXPECT_NEAR(ink.width(), 538.3, 1.5);
    EXPECT_NEAR(ink.height(), 403.7, 1.5);
    // The box's middle is at 28.35 + 785.3 / 2 = 421, half the page height, so the value is the
    // same counted from the top or the bottom.
    EXPECT_NEAR(ink.center().y(), 421, 1.5);
}
