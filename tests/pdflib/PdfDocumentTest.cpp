/*
 * Small documents are built through the layer's calls and judged by reading the finished file back
 * with the PdfCheck helpers, or by asking the object itself for values and errors. The order of
 * calls is the same throughout: parameters and info on a new object, then the document's begin,
 * its pages one by one, and the close, after which the file can be inspected. onePage wraps that
 * order for tests that need a single page, and catalogueJson turns its result into text that can
 * be searched.
 */
#include "pdflib/PdfLib.h"

#include "ImageFixtures.h"
#include "PdfCheck.h"
#include "PdfTestUtil.h"
#include "TempDir.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <clocale>
#include <functional>

#include <gtest/gtest.h>

TEST(PdfDocumentTest, QuoteEscapesBracesAndBackslashes)
{
    EXPECT_EQ(PdfLibQuote("a b"), "{a b}");
    // Without the C++ escapes the input is x{y}\z and the result {x\{y\}\\z}: each inner brace and
    // the backslash gains a backslash, while the outer pair stays bare.
    EXPECT_EQ(PdfLibQuote("x{y}\\z"), "{x\\{y\\}\\\\z}");
}

TEST(PdfDocumentTest, NewObjectHasNoError)
{
    PdfPtr p(PDF_new());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(PDF_get_errnum(p.get()), 0);
    // EXPECT_STREQ tells a null pointer from an empty string, so the message must be real, empty
    // text even before any error.
    EXPECT_STREQ(PDF_get_errmsg(p.get()), "");
}

TEST(PdfDocumentTest, PagesHaveTheirSizes)
{
    TempDir dir;
    const QString out = dir.filePath("pages.pdf");
    PdfPtr p = newPdf();
    ASSERT_EQ(beginDocument(p.get(), out), 1);
    PDF_begin_page(p.get(), 595, 842);
    EXPECT_EQ(PDF_get_value(p.get(), "pagewidth", 0), 595);
    EXPECT_EQ(PDF_get_value(p.get(), "pageheight", 0), 842);
    PDF_end_page(p.get());
    // A fractional width shows that sizes are not rounded to whole points on their way into the
    // file.
    PDF_begin_page(p.get(), 300.5, 200);
    PDF_end_page(p.get());
    EXPECT_FALSE(QFile::exists(out)) << "nothing is written before PDF_close";
    PDF_close(p.get());
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(out, &report)) << report.toStdString();
    const QList<QSizeF> sizes = PdfCheck::pageSizes(out);
    // Must stop the test on a mismatch, since the lines below index the list directly.
    ASSERT_EQ(sizes.size(), 2);
    EXPECT_EQ(sizes[0], QSizeF(595, 842));
    EXPECT_EQ(sizes[1], QSizeF(300.5, 200));
}

TEST(PdfDocumentTest, InMemoryDocumentWritesNothing)
{
    TempDir dir;
    PdfPtr p = newPdf();
    ASSERT_EQ(PDF_begin_document(p.get(), "", 0, ""), 1);
    PDF_begin_page(p.get(), 595, 842);
    PDF_end_page(p.get());
    PDF_close(p.get());
    EXPECT_TRUE(dir.fileNames().isEmpty());
}

namespace {

// Covers more than the catalogue: tests also look here for page entries such as /Dur and /CropBox.
// The compact form puts no spaces after colons and commas, which the searched fragments rely on.
QByteArray catalogueJson(const QString& path)
{
    return PdfCheck::qpdfJson(path).toJson(QJsonDocument::Compact);
}

// `before` runs ahead of the document's begin, `onPage` while the page is open. Each call writes
// the same doc.pdf in `dir`, so a caller must read one result before asking for the next.
QString onePage(const TempDir& dir, const std::function<void(PDF*)>& before,
                const std::function<void(PDF*)>& onPage = {}, const char* options = "")
{
    const QString out = dir.filePath("doc.pdf");
    // Without this, a run that wrote nothing could be judged by the file of the call before it.
    QFile::remove(out);
    PdfPtr p = newPdf();
    before(p.get());
    // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return void.
    EXPECT_EQ(beginDocument(p.get(), out, options), 1);
    PDF_begin_page(p.get(), 300, 400);
    // Calling an empty std::function throws std::bad_function_call, and `onPage` is empty by
    // default.
    if (onPage)
        onPage(p.get());
    PDF_end_page(p.get());
    PDF_close(p.get());
    return out;
}

} // namespace

TEST(PdfDocumentTest, ViewerOptionsReachTheCatalogue)
{
    TempDir dir;
    const QString out = onePage(
        dir,
        [](PDF* p) {
            PDF_set_parameter(p, "hidetoolbar", "true");
            PDF_set_parameter(p, "hidemenubar", "true");
            PDF_set_parameter(p, "hidewindowui", "true");
            PDF_set_parameter(p, "displaydoctitle", "true");
            PDF_set_parameter(p, "openaction", "type fitwidth");
            PDF_set_parameter(p, "openmode", "fullscreen");
        },
        {}, " pagelayout=twopageleft ");
    const QByteArray json = catalogueJson(out);
    for (const char* expected :
         {"\"/HideToolbar\":true", "\"/HideMenubar\":true", "\"/HideWindowUI\":true", "\"/DisplayDocTitle\":true",
          "\"/PageMode\":\"/FullScreen\"", "\"/PageLayout\":\"/TwoPageLeft\"", "\"/FitH\""})
        EXPECT_TRUE(json.contains(expected)) << expected;
}

TEST(PdfDocumentTest, OpenModesAndFitTypes)
{
    TempDir dir;
    const std::pair<const char*, const char*> modes[] = {
        {"none", "/UseNone"}, {"bookmarks", "/UseOutlines"}, {"thumbnails", "/UseThumbs"}};
    for (const auto& [mode, name] : modes) {
        // The init capture copies the structured binding into an ordinary variable; before C++20 a
        // lambda cannot capture the binding itself.
        const QString out = onePage(dir, [mode = mode](PDF* p) { PDF_set_parameter(p, "openmode", mode); });
        EXPECT_TRUE(catalogueJson(out).contains(QByteArray("\"/PageMode\":\"") + name + "\"")) << mode;
    }
    // The closing quote in two of the names matters: /Fit begins all the others, and /FitB begins
    // /FitBH and /FitBV, so a bare prefix would also match the wrong fit.
    const std::pair<const char*, const char*> fits[] = {{"fitheight", "/FitV"},
                                                        {"fitwindow", "/Fit\""},
                                                        {"fitvisible", "/FitB\""},
                                                        {"fitvisiblewidth", "/FitBH"},
                                                        {"fitvisibleheight", "/FitBV"}};
    for (const auto& [fit, name] : fits) {
        const std::string action = std::string("type ") + fit;
        const QString out = onePage(dir, [&](PDF* p) { PDF_set_parameter(p, "openaction", action.c_str()); });
        EXPECT_TRUE(catalogueJson(out).contains(name)) << fit;
    }
}

TEST(PdfDocumentTest, TransitionDurationAndCropBoxApplyToLaterPages)
{
    TempDir dir;
    const QString out = dir.filePath("show.pdf");
    PdfPtr p = newPdf();
    ASSERT_EQ(beginDocument(p.get(), out), 1);
    PDF_begin_page(p.get(), 300, 400);
    PDF_end_page(p.get());
    // Set between two pages, so the page already ended must stay without them.
    PDF_set_parameter(p.get(), "transition", "wipe");
    PDF_set_value(p.get(), "duration", 5);
    PDF_set_value(p.get(), "CropBox/llx", 10);
    PDF_set_value(p.get(), "CropBox/lly", 20);
    PDF_set_value(p.get(), "CropBox/urx", 290.5);
    PDF_set_value(p.get(), "CropBox/ury", 380);
    PDF_begin_page(p.get(), 300, 400);
    PDF_end_page(p.get());
    PDF_close(p.get());
    const QByteArray json = catalogueJson(out);
    // Of two pages exactly one may carry each entry: 0 would mean the setting was lost, 2 that it
    // also reached the earlier page.
    EXPECT_EQ(json.count("\"/S\":\"/Wipe\""), 1);
    EXPECT_EQ(json.count("\"/Dur\":5"), 1);
    EXPECT_EQ(json.count("\"/CropBox\":[10,20,290.5,380]"), 1);
}

// Fault guarded: the build sets a page's transition, duration and crop box
// right after beginning it; they reached only the pages after it, so the
// first page of every full-screen document had none.
TEST(PdfDocumentTest, PageParametersSetWhileAPageIsOpenHoldForIt)
{
    TempDir dir;
    const QString out = dir.filePath("first.pdf");
    PdfPtr p = newPdf();
    ASSERT_EQ(beginDocument(p.get(), out), 1);
    PDF_begin_page(p.get(), 300, 400);
    PDF_set_parameter(p.get(), "transition", "wipe");
    PDF_set_value(p.get(), "duration", 7);
    // Only the upper right corner is set; the lower left keeps its default of 0,0, which gives
    // [0,0,200,300].
    PDF_set_value(p.get(), "CropBox/urx", 200);
    PDF_set_value(p.get(), "CropBox/ury", 300);
    PDF_end_page(p.get());
    PDF_begin_page(p.get(), 300, 400);
    // "none" and 0 clear the transition and duration for the second page. The crop box is not
    // touched, so it carries over and is counted twice below, the other two once.
    PDF_set_parameter(p.get(), "transition", "none");
    PDF_set_value(p.get(), "duration", 0);
    PDF_end_page(p.get());
    PDF_close(p.get());
    const QByteArray json = catalogueJson(out);
    EXPECT_EQ(json.count("\"/S\":\"/Wipe\""), 1);
    EXPECT_EQ(json.count("\"/Dur\":7"), 1);
    EXPECT_EQ(json.count("\"/CropBox\":[0,0,200,300]"), 2);
}

TEST(PdfDocumentTest, InformationKeepsEveryCharacter)
{
    TempDir dir;
    // Between them the values hold characters of one to four bytes in UTF-8; the emoji also needs
    // a surrogate pair in UTF-16.
    const std::pair<const char*, std::string> entries[] = {{"Creator", "Velmora PDF Manager Lite 4.0"},
                                                           {"Author", "Zoë Ødegård"},
                                                           {"Subject", "Ελληνικά και 中文"},
                                                           {"Title", "Привет, мир — «test»"},
                                                           {"Keywords", "emoji 😀; math ∑"}};
    const QString out = onePage(dir, [&](PDF* p) {
        for (const auto& [key, value] : entries)
            PDF_set_info(p, key, value.c_str());
    });
    const auto info = PdfCheck::info(out);
    for (const auto& [key, value] : entries)
        EXPECT_EQ(info.value(key).toStdString(), value) << key;
}

// The layer's own entries: who made the file and when, nothing more (every
// split part carries them).
TEST(PdfDocumentTest, InformationNamesProducerAndCreationDateOnly)
{
    TempDir dir;
    const QString out = onePage(dir, [](PDF* p) { PDF_set_info(p, "Creator", "Velmora PDF Manager Lite 4.0"); });
    const auto info = PdfCheck::info(out);
    EXPECT_TRUE(info.value("Producer").startsWith("Velmora PDF library")) << info.value("Producer").toStdString();
    EXPECT_FALSE(info.value("CreationDate").isEmpty());
    // Asks for the key itself, since value() would give the same empty string for a missing entry
    // and an empty one.
    EXPECT_FALSE(info.contains("ModDate"));
    EXPECT_EQ(info.value("Creator"), "Velmora PDF Manager Lite 4.0");
}

TEST(PdfDocumentTest, BaseUriIsWritten)
{
    TempDir dir;
    const QString out = onePage(dir, [](PDF* p) { PDF_set_parameter(p, "base", "https://example.org/docs/"); });
    EXPECT_TRUE(catalogueJson(out).contains("https://example.org/docs/"));
}

TEST(PdfDocumentTest, LinearizedOutputPassesQpdf)
{
    TempDir dir;
    const QString out = dir.filePath("web.pdf");
    const QString image = dir.filePath("image.jpg");
    ASSERT_TRUE(ImageFixtures::writeImage(image, ImageFixtures::pattern(200, 100), "JPEG"));
    PdfPtr p = newPdf();
    // The uneven spaces around and between the two options are part of the test: the option parser
    // has to skip them.
    ASSERT_EQ(beginDocument(p.get(), out, " pagelayout=default  linearize=true "), 1);
    // Loaded once and placed on all five pages, so the handle has to stay valid from page to page.
    const int handle = PDF_load_image(p.get(), "jpeg", utf8(image).c_str(), 0, "");
    for (int i = 0; i < 5; ++i) {
        PDF_begin_page(p.get(), 595, 842);
        PDF_fit_image(p.get(), handle, 0, 0, "boxsize {595 842} position {50 50} fitmethod meet");
        PDF_end_page(p.get());
    }
    PDF_close(p.get());
    EXPECT_TRUE(PdfCheck::isLinearized(out));
    // "Optimized" is the word poppler's pdfinfo uses for a linearised file.
    EXPECT_EQ(PdfCheck::info(out).value("Optimized"), "yes");
}

TEST(PdfDocumentTest, DeterministicOutputIsTheSameEachTime)
{
    TempDir dir;
    QByteArray first;
    for (int run = 0; run < 2; ++run) {
        const QString out = onePage(dir, [](PDF* p) {
            // Encryption usually depends on data that differs between runs, such as the file
            // identifier, which makes an encrypted file the harder case for byte equality.
            PDF_set_parameter(p, "userpassword", "u");
            PDF_set_parameter(p, "masterpassword", "o");
            PDF_set_info(p, "Title", "Same");
        });
        if (run == 0) {
            // Two missing or unreadable files would also be equal.
            QString report;
            ASSERT_TRUE(PdfCheck::qpdfCheck(out, &report, QStringLiteral("u"))) << report.toStdString();
            // Kept as bytes, because the second run replaces the file under the same name.
            first = readFileBytes(out);
        } else {
            EXPECT_EQ(readFileBytes(out), first);
        }
    }
}

TEST(PdfDocumentTest, PageSizeFollowsAdjustPage)
{
    TempDir dir;
    const QString image = dir.filePath("image.png");
    ASSERT_TRUE(ImageFixtures::writeImage(image, ImageFixtures::pattern(100, 50), "PNG"));
    PdfPtr p = newPdf();
    ASSERT_EQ(PDF_begin_document(p.get(), "", 0, ""), 1);
    // Before any page has begun the size reads as 0 and is not an error.
    EXPECT_EQ(PDF_get_value(p.get(), "pagewidth", 0), 0);
    const int handle = PDF_load_image(p.get(), "png", utf8(image).c_str(), 0, "");
    PDF_begin_page(p.get(), 595, 842);
    // The 100x50 pixel image at 72 dpi measures 100x50 points; scaled by 1.5 it makes the page
    // 150x75 in place of the 595x842 it was begun with.
    PDF_fit_image(p.get(), handle, 0, 0, " adjustpage  scale 1.50 dpi 72 ");
    EXPECT_DOUBLE_EQ(PDF_get_value(p.get(), "pagewidth", 0), 150);
    EXPECT_DOUBLE_EQ(PDF_get_value(p.get(), "pageheight", 0), 75);
    PDF_end_page(p.get());
    EXPECT_DOUBLE_EQ(PDF_get_value(p.get(), "pagewidth", 0), 150) << "the last page's size stays readable";
    PDF_close(p.get());
}

TEST(PdfDocumentTest, WholeDocumentUnderGermanLocale)
{
    // Copied into a string, because the next setlocale call may overwrite the text the returned
    // pointer refers to.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // A system without this locale fails here; otherwise the test would pass without having tried
    // a decimal comma.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    // Qt keeps its own default locale apart from the C library's, so both are switched. Either
    // could turn 595.5 into 595,5, which is no PDF number.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TempDir dir;
    const QString image = dir.filePath("image.png");
    ASSERT_TRUE(ImageFixtures::writeImage(image, ImageFixtures::pattern(100, 50), "PNG"));
    const QString out = dir.filePath("german.pdf");
    PdfPtr p = newPdf();
    ASSERT_EQ(beginDocument(p.get(), out), 1);
    const int handle = PDF_load_image(p.get(), "png", utf8(image).c_str(), 0, "");
    PDF_begin_page(p.get(), 595.5, 842.25);
    // Fractions in the option list test reading as well as writing: under a decimal comma strtod
    // would stop at 538 in "538.3".
    PDF_fit_image(p.get(), handle, 28.35, 28.35, " boxsize {538.3 785.3} position {50 50}  fitmethod meet ");
    PDF_end_page(p.get());
    PDF_close(p.get());
    // Put back before the checks, so that they and later tests in this process do not run under
    // the German locale.
    std::setlocale(LC_ALL, saved.c_str());
    QLocale::setDefault(QLocale::c());
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(out, &report)) << report.toStdString();
    // value(0) yields an invalid size when the list is empty, so a missing page fails the
    // comparison instead of reading out of range.
    EXPECT_EQ(PdfCheck::pageSizes(out).value(0), QSizeF(595.5, 842.25));
}

TEST(PdfDocumentTest, UnknownParametersAndBadValuesAreErrors)
{
    PdfPtr p = newPdf();
    EXPECT_THROW(PDF_set_parameter(p.get(), "colour", "red"), PdfLibError);
    // The number is read after the exception was caught: the error stays with the object.
    EXPECT_EQ(PDF_get_errnum(p.get()), PdfErrParameter);
    EXPECT_THROW(PDF_set_parameter(p.get(), "compatibility", "1.7"), PdfLibError);
    EXPECT_THROW(PDF_set_parameter(p.get(), "permissions", "noprint nofun"), PdfLibError);
    // The message has to name the word that was refused, here the second of the two.
    EXPECT_NE(std::string(PDF_get_errmsg(p.get())).find("nofun"), std::string::npos);
    EXPECT_THROW(PDF_set_value(p.get(), "duration", -1), PdfLibError);
    EXPECT_THROW(PDF_begin_document(p.get(), "", 0, "pagelayout=sideways"), PdfLibError);
    // After five refused calls the same object still takes valid settings; an exception from
    // either line would fail the test.
    PDF_set_parameter(p.get(), "Compatibility", "1.4"); // keys without regard to case
    // Here the value differs in case too, from the "fullscreen" used further up.
    PDF_set_parameter(p.get(), "openmode", "FullScreen");
}
