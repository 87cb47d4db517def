#include "pdflib/PdfLib.h"

#include "ImageFixtures.h"
#include "PdfCheck.h"
#include "PdfTestUtil.h"
#include "TempDir.h"

#include <qpdf/QPDF.hh>

#include <QFile>

#include <gtest/gtest.h>

#include <filesystem>
#include <utime.h>

namespace {

std::size_t openFileCount()
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// One document that imports page `page` of `source` onto a page of its own
// and is written to `out`, as each part of a split is. Returns 1, or minus
// the error number when the source does not open.
int importOnePage(const std::shared_ptr<PdfSourceCache>& cache, const QString& source, int page, const QString& out,
                  const char* options = "")
{
    PdfPtr p = newPdf();
    PDF_set_source_cache(p.get(), cache);
    EXPECT_EQ(beginDocument(p.get(), out), 1);
    const int doc = PDF_open_pdi(p.get(), utf8(source).c_str(), options, 0);
    if (doc < 0)
        return -PDF_get_errnum(p.get());
    EXPECT_TRUE(placeImportedPage(p.get(), doc, page));
    PDF_close_pdi(p.get(), doc);
    PDF_close(p.get());
    return 1;
}

void expectPageLooksLike(const QString& out, const QString& source, int sourcePage, const QString& password = {})
{
    const QImage expected = PdfCheck::renderPage(source, sourcePage, 72, password);
    const QImage actual = PdfCheck::renderPage(out, 1);
    ASSERT_FALSE(expected.isNull());
    EXPECT_LE(PdfCheck::differingPixelShare(actual, expected, 8), 0.002) << "page " << sourcePage;
}

// A one-page PDF file of a square in `colour` ("r g b"); `padding` lines of
// comments come first in its content (many make it read in several pieces).
QByteArray squarePdf(const QByteArray& colour, int padding = 0)
{
    const QByteArray content = QByteArray("% padding\n").repeated(padding) + colour + " rg 0 0 100 100 re f";
    return handMadePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R >>",
                        streamObject(content)});
}

// Places the first page of each file on a page of its own, as a merge does.
void importFirstPages(PDF* p, const QStringList& paths)
{
    for (const QString& path : paths) {
        const int doc = PDF_open_pdi(p, utf8(path).c_str(), "", 0);
        ASSERT_GE(doc, 0) << path.toStdString();
        ASSERT_TRUE(placeImportedPage(p, doc, 1));
        PDF_close_pdi(p, doc);
    }
}

// A PDF file of `sizes.size()` pages, each of its size and reading "Page
// <number>", written by hand: a long file made through a painter costs
// minutes under the sanitizers on a busy machine.
QByteArray longPdf(const QList<QSizeF>& sizes)
{
    const int pages = int(sizes.size());
    QByteArray kids;
    QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>", {}, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    for (int page = 1; page <= pages; ++page) {
        const QSizeF size = sizes.at(page - 1);
        const int object = int(objects.size()) + 1;
        kids += QByteArray::number(object) + " 0 R ";
        objects << QStringLiteral("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %1 %2] /Resources << /Font << /F 3 0 R "
                                  ">> >> /Contents %3 0 R >>")
                       .arg(size.width())
                       .arg(size.height())
                       .arg(object + 1)
                       .toLatin1();
        objects << streamObject(QByteArray("BT /F 12 Tf 10 40 Td (Page ") + QByteArray::number(page) + ") Tj ET");
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>";
    return handMadePdf(objects);
}

} // namespace

// The parts of a split: one source, a document per page, one cache.
TEST(PdfSourceCacheTest, DocumentsSharingASourceEachGetTheirPage)
{
    TempDir dir;
    const QString source = dir.filePath("source.pdf");
    ASSERT_TRUE(ImageFixtures::writePdf(source, {QSizeF(300, 400), QSizeF(500, 250), QSizeF(200, 200)}));
    const auto cache = PDF_new_source_cache(2);
    for (int page : {1, 2, 3, 2}) {
        const QString out = dir.filePath(QStringLiteral("part-%1.pdf").arg(page));
        QFile::remove(out);
        ASSERT_EQ(importOnePage(cache, source, page, out), 1);
        QString report;
        EXPECT_TRUE(PdfCheck::qpdfCheck(out, &report)) << report.toStdString();
        expectPageLooksLike(out, source, page);
    }
}

// A long source split part by part is parsed again as its pages are read
// (its page tree walk too), so that memory stays flat: each part must still
// get its own page, before, across and after each new parse.
TEST(PdfSourceCacheTest, PartsOfALongSourceGetTheirPagesAcrossNewParses)
{
    TempDir dir;
    const int pages = 1050;
    const auto sizeOf = [](int page) { return QSizeF(100 + page % 100, 100 + int(page / 100)); };
    QList<QSizeF> sizes;
    for (int page = 1; page <= pages; ++page)
        sizes.append(sizeOf(page));
    const QString source = dir.writeFile("long.pdf", longPdf(sizes));
    const auto cache = PDF_new_source_cache(2);
    const QList<int> checked{1, 999, 1000, 1001, 1002, pages};
    for (int page = 1; page <= pages; ++page) {
        const QString out =
            dir.filePath(checked.contains(page) ? QStringLiteral("part-%1.pdf").arg(page) : QStringLiteral("part.pdf"));
        ASSERT_EQ(importOnePage(cache, source, page, out), 1) << page;
    }
    for (const int page : checked) {
        const QString out = dir.filePath(QStringLiteral("part-%1.pdf").arg(page));
        QString report;
        EXPECT_TRUE(PdfCheck::qpdfCheck(out, &report)) << report.toStdString();
        EXPECT_EQ(PdfCheck::pageSizes(out), QList<QSizeF>{sizeOf(page)}) << page;
        EXPECT_TRUE(PdfCheck::text(out).contains(QStringLiteral("Page %1").arg(page))) << page;
    }
}

// Guards against a stale parse: a source replaced between two documents is
// read again, even when its size stays the same.
TEST(PdfSourceCacheTest, ChangedSourceIsReadAgain)
{
    TempDir dir;
    const QString source = dir.filePath("source.pdf");
    const QString first = dir.filePath("first.pdf");
    const QString second = dir.filePath("second.pdf");
    ASSERT_TRUE(ImageFixtures::writePdf(first, {QSizeF(300, 400)}, QStringLiteral("First")));
    ASSERT_TRUE(ImageFixtures::writePdf(second, {QSizeF(300, 400), QSizeF(200, 100)}, QStringLiteral("Later")));
    ASSERT_TRUE(QFile::copy(first, source));
    const auto cache = PDF_new_source_cache(2);
    ASSERT_EQ(importOnePage(cache, source, 1, dir.filePath("a.pdf")), 1);
    EXPECT_TRUE(PdfCheck::text(dir.filePath("a.pdf")).contains(QStringLiteral("First 1")));

    ASSERT_TRUE(QFile::remove(source));
    ASSERT_TRUE(QFile::copy(second, source));
    ASSERT_EQ(importOnePage(cache, source, 2, dir.filePath("b.pdf")), 1);
    EXPECT_EQ(PdfCheck::pageSizes(dir.filePath("b.pdf")), QList<QSizeF>{QSizeF(200, 100)});
    EXPECT_TRUE(PdfCheck::text(dir.filePath("b.pdf")).contains(QStringLiteral("Later 2")));

    // Rewritten in place with as many bytes: same size and inode, a new time.
    const QString inPlace = dir.writeFile("square.pdf", squarePdf("1 0 0"));
    ASSERT_EQ(importOnePage(cache, inPlace, 1, dir.filePath("red.pdf")), 1);
    const utimbuf earlier{1000000000, 1000000000};
    ASSERT_EQ(::utime(utf8(inPlace).c_str(), &earlier), 0);
    ASSERT_EQ(importOnePage(cache, inPlace, 1, dir.filePath("red2.pdf")), 1);
    QFile file(inPlace);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_EQ(file.write(squarePdf("0 0 1")), squarePdf("0 0 1").size());
    file.close();
    ASSERT_EQ(importOnePage(cache, inPlace, 1, dir.filePath("blue.pdf")), 1);
    EXPECT_EQ(PdfCheck::renderPage(dir.filePath("blue.pdf"), 1).pixelColor(50, 50), QColor(0, 0, 255));
    EXPECT_EQ(PdfCheck::renderPage(dir.filePath("red.pdf"), 1).pixelColor(50, 50), QColor(255, 0, 0));
}

// Guards against a parse leaking access: a file parsed with its owner
// password is not handed to a document that opens it without one.
TEST(PdfSourceCacheTest, ProtectedSourceNeedsItsPasswordEveryTime)
{
    TempDir dir;
    const QString plain = dir.filePath("plain.pdf");
    ASSERT_TRUE(ImageFixtures::writePdf(plain, {QSizeF(300, 400)}));
    const QString source = dir.filePath("locked.pdf");
    ASSERT_TRUE(ImageFixtures::encryptPdf(plain, source, "user pw", "owner pw", 128, true));
    const auto cache = PDF_new_source_cache(2);
    ASSERT_EQ(importOnePage(cache, source, 1, dir.filePath("a.pdf"), "password={owner pw}"), 1);
    expectPageLooksLike(dir.filePath("a.pdf"), plain, 1);
    EXPECT_EQ(importOnePage(cache, source, 1, dir.filePath("b.pdf")), -PdfErrPdiPassword);
    EXPECT_EQ(importOnePage(cache, source, 1, dir.filePath("c.pdf"), "password={wrong}"), -PdfErrPdiPassword);
    EXPECT_FALSE(QFile::exists(dir.filePath("b.pdf")));
    ASSERT_EQ(importOnePage(cache, source, 1, dir.filePath("d.pdf"), "password={owner pw}"), 1);
    expectPageLooksLike(dir.filePath("d.pdf"), plain, 1);
}

// A merge of more files than may be open at once: every page arrives, and
// no file stays open after the document is written.
TEST(PdfSourceCacheTest, ManySourcesInOneDocumentKeepFewFilesOpen)
{
    TempDir dir;
    const int sources = 45;
    QStringList paths;
    for (int i = 0; i < sources; ++i) {
        paths.append(dir.filePath(QStringLiteral("s%1.pdf").arg(i)));
        ASSERT_TRUE(ImageFixtures::writePdf(paths.last(), {QSizeF(200 + i, 300)}, QStringLiteral("Source%1").arg(i)));
    }
    const std::size_t before = openFileCount();
    const QString out = dir.filePath("merged.pdf");
    {
        PdfPtr p = newPdf();
        PDF_set_source_cache(p.get(), PDF_new_source_cache(2));
        ASSERT_EQ(beginDocument(p.get(), out), 1);
        importFirstPages(p.get(), paths);
        EXPECT_LE(openFileCount(), before + 40);
        PDF_close(p.get());
    }
    EXPECT_EQ(openFileCount(), before);
    ASSERT_EQ(PdfCheck::pageCount(out), sources);
    for (int i : {0, 1, 20, 44}) {
        EXPECT_EQ(PdfCheck::pageSizes(out).value(i), QSizeF(200 + i, 300));
        EXPECT_TRUE(PdfCheck::text(out, i + 1).contains(QStringLiteral("Source%1 1").arg(i))) << i;
    }
}

// Guards the copy of a page's content as it is stored: two pages that share
// one content stream, with different boxes and resources, each look as in
// the source.
TEST(PdfSourceCacheTest, PagesSharingOneContentStreamKeepTheirOwnLook)
{
    TempDir dir;
    const QByteArray content = "/C cs 1 sc 10 10 80 80 re f";
    const QString source = dir.writeFile(
        "shared.pdf",
        handMadePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
                     // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): each page's object on two lines
                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 5 0 R"
                     " /Resources << /ColorSpace << /C [/Indexed /DeviceRGB 1 <ff0000 ff0000>] >> >> >>",
                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 300] /Rotate 90 /Contents 5 0 R"
                     " /Resources << /ColorSpace << /C [/Indexed /DeviceRGB 1 <0000ff 0000ff>] >> >> >>",
                     streamObject(content)}));
    const QString out = dir.filePath("out.pdf");
    {
        PdfPtr p = newPdf();
        PDF_set_source_cache(p.get(), PDF_new_source_cache(2));
        ASSERT_EQ(beginDocument(p.get(), out), 1);
        const int doc = PDF_open_pdi(p.get(), utf8(source).c_str(), "", 0);
        ASSERT_GE(doc, 0);
        for (int n : {1, 2})
            ASSERT_TRUE(placeImportedPage(p.get(), doc, n));
        PDF_close(p.get());
    }
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(out, &report)) << report.toStdString();
    EXPECT_EQ(PdfCheck::pageSizes(out), (QList<QSizeF>{QSizeF(200, 200), QSizeF(300, 100)}));
    for (int n : {1, 2}) {
        const QImage expected = PdfCheck::renderPage(source, n);
        const QImage actual = PdfCheck::renderPage(out, n);
        ASSERT_FALSE(expected.isNull());
        EXPECT_LE(PdfCheck::differingPixelShare(actual, expected, 8), 0.002) << "page " << n;
    }
}

// Objects that refer to no other (a colour space, a graphics state) are
// written from their text, made once for the source and kept for the next
// part: every part must hold them as the source does, odd names, escaped
// strings, nested values and empty names included, as qpdf reads them.
TEST(PdfSourceCacheTest, ObjectsReferringToNoOtherArriveIntactInEveryPart)
{
    TempDir dir;
    const QByteArray content = "/C cs 1 sc /G gs 10 10 80 80 re f";
    const QString source = dir.writeFile(
        "leaves.pdf", handMadePdf({
                          "<< /Type /Catalog /Pages 2 0 R >>",
                          "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                          // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): the page's object on two lines
                          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R"
                          " /Resources << /ColorSpace << /C 5 0 R >> /ExtGState << /G 6 0 R >> >> >>",
                          streamObject(content),
                          "[/Indexed /DeviceRGB 1 <00ff00 00ff00>]",
                          // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one object on two lines
                          "<< /Type /ExtGState /ca 1.0 /VmOdd#20Name (a \\(paren\\) \\\\ and \\344)"
                          " /VmNested [[1 2.5 -3] << /L /M /N [] >>]"
                          // Tokens whose space the writer may leave out, and those it must keep.
                          " /VmTight [/A 1 true null (s) <41> /B -2 [/] / 0.5 <</C/D>>] /VmEmpty / / 7 >>",
                      }));
    QPDF original;
    original.processFile(utf8(source).c_str());
    const auto resourcesOf = [](QPDF& pdf) {
        QPDFObjectHandle page = pdf.getAllPages().at(0);
        return page.getKey("/Resources");
    };
    const auto cache = PDF_new_source_cache(2);
    for (const char* part : {"part1.pdf", "part2.pdf"}) {
        ASSERT_EQ(importOnePage(cache, source, 1, dir.filePath(part)), 1);
        QString report;
        EXPECT_TRUE(PdfCheck::qpdfCheck(dir.filePath(part), &report)) << report.toStdString();
        QPDF written;
        written.processFile(utf8(dir.filePath(part)).c_str());
        for (const char* path : {"/ColorSpace", "/ExtGState"}) {
            QPDFObjectHandle want = resourcesOf(original).getKey(path);
            QPDFObjectHandle got = resourcesOf(written).getKey(path);
            for (const std::string& key : want.getKeys())
                EXPECT_EQ(got.getKey(key).unparseResolved(), want.getKey(key).unparseResolved()) << part << path;
        }
        EXPECT_EQ(PdfCheck::renderPage(dir.filePath(part), 1).pixelColor(50, 50), QColor(0, 255, 0)) << part;
    }
}

// Guards against a quietly wrong output: a source replaced after its page
// was placed and before the output is written, then read again (a merge of
// more files than stay open), fails the close, and no file is written.
TEST(PdfSourceCacheTest, SourceReplacedBeforeTheOutputIsWrittenFailsTheClose)
{
    TempDir dir;
    QStringList sources;
    for (int i = 0; i < 36; ++i)
        sources.append(dir.writeFile(QStringLiteral("s%1.pdf").arg(i), squarePdf("1 0 0", 10000)));
    const QString other = dir.writeFile("other.pdf", squarePdf("0 0 1", 10000) + "% longer\n");
    const QString out = dir.filePath("out.pdf");
    PdfPtr p = newPdf();
    ASSERT_EQ(beginDocument(p.get(), out), 1);
    importFirstPages(p.get(), sources);
    ASSERT_EQ(::rename(utf8(other).c_str(), utf8(sources.first()).c_str()), 0);
    try {
        PDF_close(p.get());
        FAIL() << "closing must fail";
    } catch (const PdfLibError& error) {
        EXPECT_EQ(error.number(), PdfErrCannotOpenInput) << error.message();
        EXPECT_NE(error.message().find("s0.pdf"), std::string::npos) << error.message();
    }
    EXPECT_FALSE(QFile::exists(out));
}
