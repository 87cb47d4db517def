// Filled-in forms copied by the PDF layer: a page copied whole keeps its
// form fields, values and appearances, and a page drawn into a cell shows
// what its fields show. Checked with qpdf (structure, the form's fields)
// and poppler (what the pages show, against the source shown with its
// annotations).

#include "pdflib/PdfLib.h"

#include "FormPdf.h"
#include "PdfCheck.h"
#include "PdfTestUtil.h"
#include "TempDir.h"

#include <QMap>

#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace {

// Page `page` of `out` shows what page 1 of `source` shows with its
// annotations, in poppler and, for `mupdf`, in mupdf (which shows a
// signature field that has no signature in its own way, not by its
// appearance, so that a field drawn into the page differs there).
void expectShownAsSource(const QString& out, int page, const QString& source, bool mupdf = true)
{
    using Render = QImage (*)(const QString&, int, int);
    const std::pair<const char*, Render> renderers[] = {
        {"poppler", [](const QString& path, int n, int dpi) { return PdfCheck::renderPage(path, n, dpi); }},
        {"mupdf", &PdfCheck::renderPageWithMupdf},
    };
    for (const auto& [name, render] : renderers) {
        if (!mupdf && std::string(name) == "mupdf")
            continue;
        const QImage expected = render(source, 1, 36);
        const QImage shown = render(out, page, 36);
        ASSERT_FALSE(expected.isNull()) << name;
        EXPECT_LE(PdfCheck::differingPixelShare(shown, expected, 24), 0.002)
            << name << ": " << out.toStdString() << " page " << page << " should show " << source.toStdString();
    }
}

// Copies page 1 of each source onto a page of its own as the tools do, or
// with `optlist` on a page of the source's size (0, 0: the page's size).
void copyFirstPages(const QStringList& sources, const QString& out, const char* optlist = nullptr)
{
    PdfPtr p = newPdf();
    ASSERT_EQ(beginDocument(p.get(), out), 1);
    for (const QString& source : sources) {
        const int doc = PDF_open_pdi(p.get(), utf8(source).c_str(), "", 0);
        ASSERT_GE(doc, 0) << PDF_get_errmsg(p.get());
        if (optlist) {
            const int page = PDF_open_pdi_page(p.get(), doc, 1, "");
            PDF_begin_page(p.get(), 300, 400);
            PDF_fit_pdi_page(p.get(), page, 0, 0, optlist);
            PDF_close_pdi_page(p.get(), page);
            PDF_end_page(p.get());
        } else {
            EXPECT_TRUE(placeImportedPage(p.get(), doc, 1));
        }
        PDF_close_pdi(p.get(), doc);
    }
    PDF_close(p.get());
}

const QMap<QString, QString> kAliceFields = {
    {"name", "u:Alice"}, {"agree", "/Yes"}, {"choice", "/B"}, {"go", ""}, {"pick", "u:Two"}, {"sig", ""},
};

} // namespace

// Fault guarded: a page with form fields copied whole (merge, split,
// extract, remove) lost what its fields showed that was not marked for
// printing, and lost the fields themselves: the output showed the page as
// the source shows it with its annotations hidden, and nothing could be
// filled in any more.
TEST(PdfFormCopyTest, PageCopiedWholeKeepsItsFieldsAndWhatTheyShow)
{
    TempDir dir;
    const QString source = dir.filePath("form.pdf");
    ASSERT_TRUE(FormPdf::write(source));
    const QString out = dir.filePath("out.pdf");
    copyFirstPages({source}, out);
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(out, &report)) << report.toStdString();
    expectShownAsSource(out, 1, source);
    EXPECT_EQ(PdfCheck::formFields(out), kAliceFields);
    EXPECT_FALSE(PdfCheck::formNeedsAppearances(out));
}

// Fault guarded: the same field name in two merged forms would make both
// one field in a viewer, with one value. The second is renamed; both
// values stay. A form that asks viewers for new appearances still does
// (for the whole document: its other fields are then shown anew too).
TEST(PdfFormCopyTest, FieldsOfTheSameNameFromTwoSourcesStayApart)
{
    TempDir dir;
    const QString alice = dir.filePath("alice.pdf");
    const QString bob = dir.filePath("bob.pdf");
    ASSERT_TRUE(FormPdf::write(alice));
    ASSERT_TRUE(FormPdf::write(bob, {QStringLiteral("Bob"), QStringLiteral("One"), false}));
    const QString out = dir.filePath("out.pdf");
    copyFirstPages({alice, bob, alice}, out);
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(out, &report)) << report.toStdString();
    expectShownAsSource(out, 1, alice);
    expectShownAsSource(out, 2, bob);
    expectShownAsSource(out, 3, alice);
    const QMap<QString, QString> fields = PdfCheck::formFields(out);
    EXPECT_EQ(fields.value("name"), "u:Alice");
    EXPECT_EQ(fields.value("name_2"), "u:Bob");
    EXPECT_EQ(fields.value("name_3"), "u:Alice");
    EXPECT_EQ(fields.value("pick_2"), "u:One");
    EXPECT_EQ(fields.size(), 3 * kAliceFields.size());
    EXPECT_FALSE(PdfCheck::formNeedsAppearances(out));

    const QString renew = dir.filePath("renew.pdf");
    ASSERT_TRUE(FormPdf::write(renew, {QStringLiteral("Carol"), QStringLiteral("One"), true}));
    const QString renewed = dir.filePath("renewed.pdf");
    copyFirstPages({renew, alice}, renewed);
    EXPECT_TRUE(PdfCheck::qpdfCheck(renewed, &report)) << report.toStdString();
    EXPECT_TRUE(PdfCheck::formNeedsAppearances(renewed));
    expectShownAsSource(renewed, 1, renew);
    EXPECT_EQ(PdfCheck::formFields(renewed).value("name_2"), "u:Alice");
}

// A page drawn into a cell (a fixed page size, several pages a sheet)
// shows what its fields show, drawn into the page, as its other
// annotations are; the fields themselves stay behind. So does the same
// page placed whole a second time: one widget cannot sit on two pages.
TEST(PdfFormCopyTest, PageDrawnThroughAFormShowsWhatItsFieldsShow)
{
    TempDir dir;
    const QString source = dir.filePath("form.pdf");
    ASSERT_TRUE(FormPdf::write(source));
    const QString drawn = dir.filePath("drawn.pdf");
    copyFirstPages({source}, drawn, "boxsize {300 400} fitmethod meet");
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(drawn, &report)) << report.toStdString();
    expectShownAsSource(drawn, 1, source, false);
    EXPECT_TRUE(PdfCheck::formFields(drawn).isEmpty());

    const QString twice = dir.filePath("twice.pdf");
    {
        PdfPtr p = newPdf();
        ASSERT_EQ(beginDocument(p.get(), twice), 1);
        const int doc = PDF_open_pdi(p.get(), utf8(source).c_str(), "", 0);
        EXPECT_TRUE(placeImportedPage(p.get(), doc, 1));
        EXPECT_TRUE(placeImportedPage(p.get(), doc, 1));
        PDF_close_pdi(p.get(), doc);
        PDF_close(p.get());
    }
    EXPECT_TRUE(PdfCheck::qpdfCheck(twice, &report)) << report.toStdString();
    expectShownAsSource(twice, 1, source);
    expectShownAsSource(twice, 2, source, false);
    EXPECT_EQ(PdfCheck::formFields(twice), kAliceFields);
}
