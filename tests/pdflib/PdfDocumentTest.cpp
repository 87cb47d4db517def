#include "PdfLib.h"

#include "PdfCheck.h"
#include "PdfTestUtil.h"
#include "TempDir.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

TEST(PdfDocumentTest, QuoteEscapesBracesAndBackslashes)
{
    EXPECT_EQ(PdfLibQuote("a b"), "{a b}");
    EXPECT_EQ(PdfLibQuote("x{y}\\z"), "{x\\{y\\}\\\\z}");
}

TEST(PdfDocumentTest, NewObjectHasNoError)
{
    PdfPtr p(PDF_new());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(PDF_get_errnum(p.get()), 0);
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
    PDF_begin_page(p.get(), 300.5, 200);
    PDF_end_page(p.get());
    EXPECT_FALSE(QFile::exists(out)) << "nothing is written before PDF_close";
    PDF_close(p.get());
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(out, &report)) << report.toStdString();
    const QList<QSizeF> sizes = PdfCheck::pageSizes(out);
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
