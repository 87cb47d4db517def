// Builds from values set in the controls of the layout, TIFF, viewer,
// optimizing, header and footer, watermark and font embedding pages,
// through the job object, checked by qpdf and poppler.

#include "controls/colour/CColorPicker.h"
#include "controls/colour/CColorPickerPopup.h"
#include "controls/fonts/CFontListBox.h"
#include "ImageFixtures.h"
#include "PdfCheck.h"
#include "ScriptedPrompts.h"
#include "settings/CPDFSettingsPropertySheet.h"
#include "SheetBuildJob.h"
#include "SheetDriver.h"
#include "TempDir.h"
#include "TempProfile.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Handed to writeTiff as the compression; in the TIFF format, 1 is the tag value for uncompressed
// data.
constexpr int kNoCompression = 1;

// The smallest rectangle of pixels that are not near white.
QRect inkBox(const QImage& image)
{
    // Starts as a null rectangle, and uniting a null QRect with another gives the other, so the
    // first inked pixel sets the box. A page without ink returns a null box, for which isEmpty()
    // is true.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // One channel below 230 is enough. Pure yellow (255, 255, 0) is bright in red and
            // green but counts as ink through its blue.
            if (c.red() < 230 || c.green() < 230 || c.blue() < 230)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// Compares channel by channel, not by a sum, and the bound is strict: with the default tolerance a
// difference of 39 passes and 40 does not.
bool near(const QColor& a, const QColor& b, int tolerance = 40)
{
    return qAbs(a.red() - b.red()) < tolerance && qAbs(a.green() - b.green()) < tolerance
           && qAbs(a.blue() - b.blue()) < tolerance;
}

// Fixture for a whole run: addImage() fills the source list, setInControls() sets the sheet
// through its controls, build() runs the job and outputs() lists what it wrote. Keep that order,
// since the build takes its settings from the sheet and its sources from `list`.
class SheetPagesBuildTest : public ::testing::Test, protected SheetBuildJob
{
protected:
    void SetUp() override
    {
        // Set for the whole process, so TearDown has to remove it again or later tests in the same
        // program would inherit it.
        qputenv("VELMORA_PDF_DETERMINISTIC", "1");
        out = dir.makeDir(QStringLiteral("out"));
        // The same folder that addImage() and the TIFF test write their sources into, apart from
        // `out`, so that outputs() sees built files alone.
        list.folder = dir.makeDir(QStringLiteral("src"));
        sheet.SetMainFrame(&frame);
        sheet.LoadPDFSettings();
    }
    // GoogleTest runs this after a failed assertion in the test body as well, so the variable does
    // not leak out of a failing test.
    void TearDown() override { qunsetenv("VELMORA_PDF_DETERMINISTIC"); }

    // One run of the sheet: the destination folder, then `pages`, then OK.
    void setInControls(const std::function<void(SheetDriver&)>& pages)
    {
        // The driver lives for one call while the sheet lives as long as the fixture, so a second
        // call in the same test works on the sheet as the first one left it.
        SheetDriver run(sheet);
        run.click(QStringLiteral("Set destination PDF file path:"));
        run.type(QStringLiteral("DestinationPDFFilePathString"), out);
        // A failed ASSERT inside `pages` returns from that callback alone: the failure is
        // recorded, but OK is still pressed and the test goes on.
        pages(run);
        ASSERT_TRUE(run.ok()) << prompts.texts().join(QLatin1Char('\n')).toStdString();
    }

    // The qualified name is needed: this overload without arguments hides the one of the base
    // class, so a plain build(sheet) would not compile here.
    void build() { SheetBuildJob::build(sheet); }

    QString addImage(const QString& name, const QImage& image)
    {
        const QString path = dir.filePath(QStringLiteral("src/") + name);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns a path.
        EXPECT_TRUE(image.save(path));
        list.add(path);
        return path;
    }

    QStringList outputs() const
    {
        // Sorted by file name, which need not be the order of the sources or of the pages in them.
        QStringList files;
        for (const QString& name : QDir(out).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name))
            files.append(QDir(out).filePath(name));
        return files;
    }

    // Declared before `sheet`, so it is constructed first and destroyed last, and the temporary
    // profile is in place for the sheet's whole life.
    TempProfile profile;
    TempDir dir;
    QString out;
    // SetUp gives the sheet a pointer to this frame, so it must stay declared above the sheet to
    // outlive it.
    FakeMainFrame frame;
    CPDFSettingsPropertySheet sheet;
    ScriptedPrompts prompts;
};

// Left half red, right half blue: turned a quarter counter-clockwise, the
// blue half is on top.
QImage halves()
{
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::red);
    // Column 100 is the first of the right half; columns 0 to 99 keep the red fill.
    for (int y = 0; y < 100; ++y) {
        for (int x = 100; x < 200; ++x)
            image.setPixelColor(x, y, Qt::blue);
    }
    return image;
}

} // namespace

// Builds the same image at 100 and at 50 and compares the two ink boxes, so the expected size need
// not be worked out from the page size or the rendering resolution.
TEST_F(SheetPagesBuildTest, RotatedByNinetyPlacedLeftAndTopAtHalfTheSize)
{
    addImage(QStringLiteral("halves.png"), halves());
    auto layout = [](const QString& factor) {
        // Captures `factor` by value because the outer lambda has returned, and its parameter is
        // gone, by the time setInControls() calls this one.
        return [factor](SheetDriver& run) {
            ASSERT_TRUE(run.open(QStringLiteral("PDF / Image Layout")));
            run.click(QStringLiteral("Rotate all files:"));
            // Item 1 has to be the quarter turn counter-clockwise: the colour checks at the end
            // would fail for a clockwise one.
            run.choose(QStringLiteral("RotationDegreeForAllImage"), 1);
            run.choose(QStringLiteral("ImagePositionHorizontal"), 0);
            run.choose(QStringLiteral("ImagePositionVertical"), 0);
            run.click(QStringLiteral("Set scaling factor:"));
            run.type(QStringLiteral("ImageFitIntoPDFPage_ScalingFactors"), factor);
        };
    };
    setInControls(layout(QStringLiteral("100")));
    build();
    ASSERT_EQ(outputs().size(), 1) << prompts.texts().join(QLatin1Char('\n')).toStdString();
    const QRect full = inkBox(PdfCheck::renderPage(outputs().first(), 1));
    // With the first result gone, the single output found after the second build can only be the
    // one made at half the size.
    ASSERT_TRUE(QFile::remove(outputs().first()));

    setInControls(layout(QStringLiteral("50")));
    build();
    ASSERT_EQ(outputs().size(), 1);
    const QString pdf = outputs().first();
    EXPECT_TRUE(PdfCheck::qpdfCheck(pdf));
    const QImage page = PdfCheck::renderPage(pdf, 1);
    const QRect half = inkBox(page);
    // The source is 200 wide and 100 high, so without a quarter turn the ink would be wider than
    // it is high.
    EXPECT_GT(half.height(), half.width()) << "turned a quarter";
    // Column 0 or 1 is accepted, which leaves one pixel for the rounding of the rendered edge; the
    // same holds for the top.
    EXPECT_LE(half.left(), 1);
    EXPECT_LE(half.top(), 1);
    // Dividing by 2.0 keeps the half pixel: a full width of 101 gives 50.5, not 50. Two pixels of
    // tolerance cover rounding at both edges.
    EXPECT_NEAR(half.width(), full.width() / 2.0, 2);
    EXPECT_NEAR(half.height(), full.height() / 2.0, 2);
    // Samples a quarter of the height in from each end, which is the middle of each colour. For a
    // box 200 high that is 50 down from the top, well away from the seam at 100. Blue above red
    // also tells the turn's direction.
    EXPECT_TRUE(near(page.pixelColor(half.center().x(), half.top() + half.height() / 4), Qt::blue));
    EXPECT_TRUE(near(page.pixelColor(half.center().x(), half.bottom() - half.height() / 4), Qt::red));
}

// Gives each TIFF page a colour of its own, so the colour of an output file tells which source
// page it came from.
TEST_F(SheetPagesBuildTest, TheTypedTiffPagesEachBecomeAFile)
{
    const QList<QColor> colours = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::magenta};
    QList<QImage> pages;
    for (const QColor& colour : colours) {
        QImage page(120, 80, QImage::Format_RGB32);
        page.fill(colour);
        pages.append(page);
    }
    const QString tiff = dir.filePath(QStringLiteral("src/scan.tif"));
    ASSERT_TRUE(ImageFixtures::writeTiff(tiff, pages, kNoCompression));
    list.add(tiff);
    setInControls([](SheetDriver& run) {
        ASSERT_TRUE(run.open(QStringLiteral("TIFF Options")));
        run.click(QStringLiteral("Convert TIFF image page numbers:"));
        // Page numbers count from one, so this text names pages 2, 4 and 5, which are colours[1],
        // colours[3] and colours[4]. Red and blue, pages 1 and 3, must not come out.
        run.type(QStringLiteral("TIFFImageConvert_PageNumber"), QStringLiteral("2, 4-5"));
        run.click(QStringLiteral("Convert one page of TIFF image to one PDF file (\"One TIFF page to One PDF File\")"));
    });
    build();
    const QStringList files = outputs();
    ASSERT_EQ(files.size(), 3) << files.join(QLatin1Char(' ')).toStdString();
    // The files in the order of the pages they hold.
    QList<QColor> seen;
    for (const QString& file : files) {
        EXPECT_EQ(PdfCheck::pageCount(file), 1);
        const QImage page = PdfCheck::renderPage(file, 1);
        const QRect ink = inkBox(page);
        // A blank page has no centre to sample. The yellow page passes because inkBox() counts its
        // low blue channel as ink.
        ASSERT_FALSE(ink.isEmpty());
        seen.append(page.pixelColor(ink.center()));
    }
    for (const QColor& expected : {colours[1], colours[3], colours[4]}) {
        // Looks for the colour anywhere in the list, whatever the file order. No colour is near
        // two of the expected ones, so three files that match all three leave no place for page 1
        // or 3.
        const bool found = std::any_of(seen.begin(), seen.end(), [&](const QColor& c) { return near(c, expected); });
        EXPECT_TRUE(found) << expected.name().toStdString();
    }
}

TEST_F(SheetPagesBuildTest, ViewerPreferencesTransitionsAndFastWebView)
{
    addImage(QStringLiteral("a.png"), ImageFixtures::pattern(100, 80));
    addImage(QStringLiteral("b.png"), ImageFixtures::pattern(100, 80, 1));
    setInControls([](SheetDriver& run) {
        // One output for both images, so that the file name typed next is the name looked for
        // after the build.
        run.click(QStringLiteral("Convert all source files to one PDF file (\"All to One\" mode)"));
        run.type(QStringLiteral("DestinationPDFFileNameString"), QStringLiteral("show"));
        ASSERT_TRUE(run.open(QStringLiteral("PDF Viewer Options")));
        run.check(QStringLiteral("Hide tool bar"), true);
        run.check(QStringLiteral("Display PDF file title"), true);
        run.click(QStringLiteral("Fit width"));
        // The list positions are tied to the PDF names checked below: item 3 here must give
        // /FullScreen, and item 11 of the effects /Wipe.
        run.choose(QStringLiteral("OpenPDFDocumentPageMode"), 3);
        run.choose(QStringLiteral("PDFPageTransitionEffect"), 11);
        // The /Dur checked below is the 7 typed into the custom field, so item 8 has to be the
        // choice that makes the build use that field.
        run.choose(QStringLiteral("PDFPageTransitionDuration"), 8);
        run.type(QStringLiteral("PDFPageTransitionCustomDurationSeconds"), QStringLiteral("7"));
        ASSERT_TRUE(run.open(QStringLiteral("PDF Optimizing")));
        run.check(QStringLiteral("Enable optimizing destination PDF document for \"fast web viewing\""), true);
    });
    build();
    const QString pdf = out + QStringLiteral("/show.pdf");
    ASSERT_TRUE(QFile::exists(pdf)) << prompts.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(PdfCheck::qpdfCheck(pdf));
    EXPECT_TRUE(PdfCheck::isLinearized(pdf));

    // In version 2 of qpdf's JSON, "qpdf" is an array whose element 0 describes the file and whose
    // element 1 maps object names to objects.
    const QJsonObject objects =
        PdfCheck::qpdfJson(pdf).object().value(QStringLiteral("qpdf")).toArray().at(1).toObject();
    QJsonObject catalog, page;
    int pages = 0;
    for (const auto& entry : objects) {
        // Stream objects carry "stream" in place of "value", so they give an empty object here,
        // match neither type and are passed over.
        const QJsonObject value = entry.toObject().value(QStringLiteral("value")).toObject();
        const QString type = value.value(QStringLiteral("/Type")).toString();
        if (type == QStringLiteral("/Catalog"))
            catalog = value;
        if (type == QStringLiteral("/Page")) {
            // Keeps the page met last, so the transition checks below look at one page, while the
            // count covers both.
            page = value;
            ++pages;
        }
    }
    ASSERT_FALSE(catalog.isEmpty());
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(catalog.value(QStringLiteral("/PageMode")).toString(), QStringLiteral("/FullScreen"));
    const QJsonObject preferences = catalog.value(QStringLiteral("/ViewerPreferences")).toObject();
    EXPECT_TRUE(preferences.value(QStringLiteral("/HideToolbar")).toBool());
    EXPECT_TRUE(preferences.value(QStringLiteral("/DisplayDocTitle")).toBool());
    // This box was not ticked. A missing key and a stored false both read as false, so either form
    // passes.
    EXPECT_FALSE(preferences.value(QStringLiteral("/HideMenubar")).toBool());
    const QJsonArray open = catalog.value(QStringLiteral("/OpenAction")).toArray();
    ASSERT_GE(open.size(), 2);
    // An explicit destination is an array of the page, the kind of fit and its arguments, so the
    // name stands at index 1; /FitH is the fit to the width.
    EXPECT_EQ(open.at(1).toString(), QStringLiteral("/FitH"));
    const QJsonObject transition = page.value(QStringLiteral("/Trans")).toObject();
    EXPECT_EQ(transition.value(QStringLiteral("/S")).toString(), QStringLiteral("/Wipe"));
    // /Dur belongs to the page and is the time it stays on show, in seconds. It is not part of
    // /Trans, which has a duration of its own for the effect.
    EXPECT_EQ(page.value(QStringLiteral("/Dur")).toDouble(), 7);
}

TEST_F(SheetPagesBuildTest, HeaderFooterAndWatermarkAsTheControlsSetThem)
{
    QImage small(60, 40, QImage::Format_RGB32);
    small.fill(Qt::black);
    addImage(QStringLiteral("photo.png"), small);
    QImage logo(64, 16, QImage::Format_RGB32);
    logo.fill(QColor(0, 160, 0));
    // Saved beside the source folder and not added to the list, so the logo reaches the PDF
    // through the footer alone and one output is expected.
    const QString logoPath = dir.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(logo.save(logoPath));

    setInControls([&](SheetDriver& run) {
        ASSERT_TRUE(run.open(QStringLiteral("Page Header & Footer")));
        // The two fields are filled in by the build: for the first page of photo.png the text must
        // read "Page 1 photo.png", file extension included.
        run.combo(QStringLiteral("PageHeaderContent"))->setEditText(QStringLiteral("Page #[PageNumber] #[FileName]"));
        QComboBox* font = run.combo(QStringLiteral("TextPageHeaderFont"));
        // findText() gives -1 for a font that is not in the list, and that index clears the
        // choice, so this test needs the DejaVu fonts installed.
        font->setCurrentIndex(font->findText(QStringLiteral("DejaVu Sans")));
        run.choose(QStringLiteral("TextPageHeaderSize"), 8); // 12 points
        run.choose(QStringLiteral("TextPageHeaderEffect"), 1);
        // Item 1 makes the footer an image, so the content set next is taken as the path of the
        // logo and not as text to print.
        run.choose(QStringLiteral("PageFooterType"), 1);
        run.combo(QStringLiteral("PageFooterContent"))->setEditText(logoPath);

        ASSERT_TRUE(run.open(QStringLiteral("Watermarks")));
        run.combo(QStringLiteral("WatermarkContent"))->setEditText(QStringLiteral("CONFIDENTIAL"));
        run.combo(QStringLiteral("TextWatermarkWebLink"))->setEditText(QStringLiteral("https://example.org/mark"));
        run.type(QStringLiteral("TextWatermarkRotationDegree"), QStringLiteral("45"));
        QComboBox* serif = run.combo(QStringLiteral("TextWatermarkFont"));
        serif->setCurrentIndex(serif->findText(QStringLiteral("DejaVu Serif")));
        run.page()
            ->findChild<CColorPicker*>(QStringLiteral("TextWatermarkColor"))
            ->SetColor(CColorPicker::MakeColor(128, 128, 128));
    });
    build();
    ASSERT_EQ(outputs().size(), 1) << prompts.texts().join(QLatin1Char('\n')).toStdString();
    const QString pdf = outputs().first();
    EXPECT_TRUE(PdfCheck::qpdfCheck(pdf));

    const QString text = PdfCheck::text(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Page 1 photo.png"))) << text.toStdString();
    // The turned watermark comes out a letter or two at a time.
    EXPECT_TRUE(
        QString(text).remove(QRegularExpression(QStringLiteral("\\s"))).contains(QStringLiteral("CONFIDENTIAL")))
        << text.toStdString();
    bool logoFound = false;
    // The photo is 60 by 40, so a size of 64 by 16 singles out the logo.
    for (const PdfCheck::ImageEntry& image : PdfCheck::images(pdf))
        logoFound = logoFound || (image.width == 64 && image.height == 16);
    EXPECT_TRUE(logoFound) << "the footer image";
    const QString json = QString::fromUtf8(PdfCheck::qpdfJson(pdf).toJson());
    EXPECT_TRUE(json.contains(QStringLiteral("https://example.org/mark"))) << "the watermark's link";
    bool sans = false;
    bool serifUsed = false;
    for (const PdfCheck::FontEntry& font : PdfCheck::fonts(pdf)) {
        // Matches part of the name, because an embedded subset carries a six-letter tag and a plus
        // sign before it, and a style may follow it.
        sans = sans || font.name.contains(QStringLiteral("DejaVuSans"));
        serifUsed = serifUsed || font.name.contains(QStringLiteral("DejaVuSerif"));
    }
    EXPECT_TRUE(sans);
    EXPECT_TRUE(serifUsed);

    // The grey watermark shows on the rendered page.
    const QImage page = PdfCheck::renderPage(pdf, 1);
    // With a tolerance of 30, channels from 99 to 157 count as grey. The smoothed edges of black
    // text can fall in there too, which is why more than 100 pixels are asked for and not just
    // one.
    int grey = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x)
            grey += near(page.pixelColor(x, y), QColor(128, 128, 128), 30) ? 1 : 0;
    }
    EXPECT_GT(grey, 100);
}

// Uses two fonts in the document but adds one of them to the embedding list, so the other shows
// that embedding follows the list and not mere use.
TEST_F(SheetPagesBuildTest, OnlyTheSelectedFontIsEmbeddedAndSubset)
{
    addImage(QStringLiteral("photo.png"), ImageFixtures::pattern(80, 60));
    setInControls([](SheetDriver& run) {
        ASSERT_TRUE(run.open(QStringLiteral("Page Header & Footer")));
        run.combo(QStringLiteral("PageHeaderContent"))->setEditText(QStringLiteral("Header text"));
        QComboBox* font = run.combo(QStringLiteral("TextPageHeaderFont"));
        font->setCurrentIndex(font->findText(QStringLiteral("DejaVu Sans")));
        ASSERT_TRUE(run.open(QStringLiteral("Watermarks")));
        run.combo(QStringLiteral("WatermarkContent"))->setEditText(QStringLiteral("Serif mark"));
        QComboBox* serif = run.combo(QStringLiteral("TextWatermarkFont"));
        serif->setCurrentIndex(serif->findText(QStringLiteral("DejaVu Serif")));
        ASSERT_TRUE(run.open(QStringLiteral("Font Embedding")));
        run.check(QStringLiteral("Enable font embedding into destination PDF document"), true);
        auto* installed = run.page()->findChild<CFontListBox*>(QStringLiteral("TrueTypeFonts"));
        // An exact match keeps out longer names such as "DejaVu Sans Mono". first() needs a
        // non-empty list, so the font must be installed.
        installed->findItems(QStringLiteral("DejaVu Sans"), Qt::MatchExactly).first()->setSelected(true);
        run.click(QStringLiteral("Add >>"));
    });
    build();
    ASSERT_EQ(outputs().size(), 1) << prompts.texts().join(QLatin1Char('\n')).toStdString();
    const QList<PdfCheck::FontEntry> fonts = PdfCheck::fonts(outputs().first());
    bool sans = false;
    bool serif = false;
    for (const PdfCheck::FontEntry& font : fonts) {
        if (font.name.contains(QStringLiteral("DejaVuSerif"))) {
            serif = true;
            // Serif must still be named in the document, since the watermark uses it, but without
            // its font data.
            EXPECT_FALSE(font.embedded) << font.name.toStdString();
        } else if (font.name.contains(QStringLiteral("DejaVuSans"))) {
            sans = true;
            EXPECT_TRUE(font.embedded) << font.name.toStdString();
            EXPECT_TRUE(font.subset) << font.name.toStdString();
        }
    }
    // Without these two flags the test would pass on a document that lists no fonts, as the loop
    // would then check nothing.
    EXPECT_TRUE(sans);
    EXPECT_TRUE(serif);
}
