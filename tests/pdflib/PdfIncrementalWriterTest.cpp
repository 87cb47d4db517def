#include "PdfLib.h"

#include "ImageFixtures.h"
#include "PdfCheck.h"
#include "PdfTestUtil.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's runtime: bytes allocated and not yet freed.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// Heap bytes in use now (under the address sanitizer, its own count).
std::size_t heapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// `count` pages of 200 x 200 points that share one content stream and one
// resource dictionary (a font and a colour space).
QByteArray sharedPagesPdf(int count)
{
    const QByteArray content = "/C cs 1 sc 10 10 80 80 re f BT /F 24 Tf 20 150 Td (Shared) Tj ET";
    QByteArray kids;
    QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "",
        "<< /Font << /F 4 0 R >> /ColorSpace << /C [/Indexed /DeviceRGB 1 <0000ff 0000ff>] >> >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
    };
    for (int i = 0; i < count; ++i) {
        kids += QByteArray::number(objects.size() + 1) + " 0 R ";
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources 3 0 R /Contents 5 0 R >>");
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(count) + " >>";
    return handMadePdf(objects);
}

} // namespace

// Fault guarded: pages written with an earlier batch are let go in the
// output; a later page that shares their resources lost them (it read the
// written copy as empty), and a shared content stream written as a page's
// content was turned into a form afterwards. Every page must look as its
// source, the ones placed through a form too.
TEST(PdfIncrementalWriterTest, PagesWrittenInBatchesKeepWhatTheyShare)
{
    TempDir dir;
    const int count = 600;
    const QString source = dir.writeFile("shared.pdf", sharedPagesPdf(count));
    const QString out = dir.filePath("out.pdf");
    {
        PdfPtr p = newPdf();
        ASSERT_EQ(beginDocument(p.get(), out), 1);
        const int doc = PDF_open_pdi(p.get(), utf8(source).c_str(), "", 0);
        ASSERT_GE(doc, 0);
        for (int n = 1; n <= count; ++n)
            ASSERT_TRUE(placeImportedPage(p.get(), doc, n)) << n;
        const int page = PDF_open_pdi_page(p.get(), doc, 1, "");
        PDF_begin_page(p.get(), 595, 842);
        PDF_fit_pdi_page(p.get(), page, 0, 0, " adjustpage scale 0.5 ");
        PDF_close_pdi_page(p.get(), page);
        PDF_end_page(p.get());
        PDF_close_pdi(p.get(), doc);
        PDF_close(p.get());
    }
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(out, &report)) << report.toStdString();
    ASSERT_EQ(PdfCheck::pageCount(out), count + 1);
    const QImage expected = PdfCheck::renderPage(source, 1);
    ASSERT_FALSE(expected.isNull());
    for (int n : {1, 257, 300, count}) {
        const QImage actual = PdfCheck::renderPage(out, n);
        EXPECT_LE(PdfCheck::differingPixelShare(actual, expected, 8), 0.002) << "page " << n;
    }
    const QImage half = PdfCheck::renderPage(out, count + 1);
    EXPECT_LE(PdfCheck::differingPixelShare(half, PdfCheck::renderPage(source, 1, 36), 8), 0.01) << "the form";
}

// Fault guarded: every source stayed parsed in memory, with the output's
// copies of its pages, until the document was written at its close: a
// merge of thousands of files took hundreds of megabytes. Sources closed
// after their pages are let go once those pages are written.
TEST(PdfIncrementalWriterTest, MemoryStaysFlatAsSourcesComeAndGo)
{
    TempDir dir;
    const QString source = dir.filePath("five.pdf");
    ASSERT_TRUE(ImageFixtures::writePdf(source, QList<QSizeF>(5, QSizeF(300, 200)), QStringLiteral("Merged")));
    const QString out = dir.filePath("merged.pdf");
    const int sources = 400;
    const int measuredFrom = 100;
    std::size_t before = 0;
    std::size_t after = 0;
    {
        PdfPtr p = newPdf();
        ASSERT_EQ(beginDocument(p.get(), out), 1);
        for (int i = 0; i < sources; ++i) {
            if (i == measuredFrom)
                before = heapInUse();
            // No source cache: every open parses the file anew, as a merge
            // of different files does.
            const int doc = PDF_open_pdi(p.get(), utf8(source).c_str(), "", 0);
            ASSERT_GE(doc, 0);
            for (int n = 1; n <= 5; ++n)
                ASSERT_TRUE(placeImportedPage(p.get(), doc, n));
            PDF_close_pdi(p.get(), doc);
        }
        after = heapInUse();
        PDF_close(p.get());
    }
    const std::size_t pages = std::size_t(sources - measuredFrom) * 5;
    EXPECT_LT(after > before ? after - before : 0, pages * 4096)
        << "growth of " << (after - before) / pages << " bytes a page";
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(out, &report)) << report.toStdString();
    ASSERT_EQ(PdfCheck::pageCount(out), sources * 5);
    EXPECT_TRUE(PdfCheck::text(out, sources * 5).contains(QStringLiteral("Merged")));
}
