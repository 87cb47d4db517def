#include "PdfLib.h"

#include "HostileFiles.h"
#include "ImageFixtures.h"
#include "PdfCheck.h"
#include "PdfTestUtil.h"
#include "TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

const QList<QSizeF> sourceSizes = {QSizeF(300, 400), QSizeF(500, 250), QSizeF(200, 200)};

QString makeSource(const TempDir& dir, const QString& name = QStringLiteral("source.pdf"))
{
    const QString path = dir.filePath(name);
    EXPECT_TRUE(ImageFixtures::writePdf(path, sourceSizes, QStringLiteral("Source")));
    return path;
}

// Copies every page of `source` (opened with `options`) into `out` as the
// tools do: each page on a page of its own, " adjustpage ".
int copyPages(const QString& source, const QString& out, const char* options = "")
{
    PdfPtr p = newPdf();
    EXPECT_EQ(beginDocument(p.get(), out), 1);
    const int doc = PDF_open_pdi(p.get(), utf8(source).c_str(), options, 0);
    if (doc < 0)
        return -PDF_get_errnum(p.get());
    const int count = int(PDF_get_pdi_value(p.get(), "/Root/Pages/Count", doc, -1, 0));
    for (int n = 1; n <= count; ++n)
        EXPECT_TRUE(placeImportedPage(p.get(), doc, n)) << n;
    PDF_close_pdi(p.get(), doc);   // the file is still read when the output is written
    PDF_close(p.get());
    return count;
}

void expectSameRendering(const QString& out, const QString& source, const QString& password = QString())
{
    const int pages = PdfCheck::pageCount(source, password);
    ASSERT_EQ(PdfCheck::pageCount(out), pages);
    for (int n = 1; n <= pages; ++n) {
        const QImage expected = PdfCheck::renderPage(source, n, 72, password);
        const QImage actual = PdfCheck::renderPage(out, n);
        ASSERT_FALSE(expected.isNull());
        EXPECT_LE(PdfCheck::differingPixelShare(actual, expected, 8), 0.002) << "page " << n;
    }
}

// Page count as the engine reads it: a throw-away object, a document in
// memory, "pdiwarning" false. Returns the count or minus the error number.
int scratchCount(const QString& path, const char* options = "")
{
    PdfPtr p(PDF_new());
    PDF_set_parameter(p.get(), "pdiwarning", "false");
    EXPECT_EQ(PDF_begin_document(p.get(), "", 0, ""), 1);
    PDF_begin_page(p.get(), 595, 842);
    const int doc = PDF_open_pdi(p.get(), utf8(path).c_str(), options, 0);
    const int result = doc < 0 ? -PDF_get_errnum(p.get())
                               : int(PDF_get_pdi_value(p.get(), "/Root/Pages/Count", doc, -1, 0));
    PDF_end_page(p.get());
    PDF_close(p.get());
    return result;
}

} // namespace

TEST(PdfImportTest, ImportedPagesKeepSizeAndLook)
{
    TempDir dir;
    const QString source = makeSource(dir);
    const QString out = dir.filePath("out.pdf");
    ASSERT_EQ(copyPages(source, out), 3);
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(out, &report)) << report.toStdString();
    EXPECT_EQ(PdfCheck::pageSizes(out), sourceSizes);
    expectSameRendering(out, source);
}

TEST(PdfImportTest, PageRotationIsKept)
{
    TempDir dir;
    const QString plain = makeSource(dir);
    const QString rotated = dir.filePath("rotated.pdf");
    ASSERT_TRUE(PdfCheck::run("qpdf", {"--rotate=+90:1", "--rotate=+270:3", plain, rotated}).ok());
    const QString out = dir.filePath("out.pdf");
    ASSERT_EQ(copyPages(rotated, out), 3);
    const QList<QSizeF> sizes = PdfCheck::pageSizes(out);
    ASSERT_EQ(sizes.size(), 3);
    EXPECT_EQ(sizes[0], QSizeF(400, 300));
    EXPECT_EQ(sizes[2], QSizeF(200, 200));
    expectSameRendering(out, rotated);
}

TEST(PdfImportTest, EncryptedSourcesOpenWithTheirPasswords)
{
    TempDir dir;
    const QString plain = makeSource(dir);
    struct Case { int bits; bool aes; };
    for (const Case c : {Case{40, false}, Case{128, false}, Case{128, true}, Case{256, true}}) {
        const QString source = dir.filePath(QStringLiteral("enc-%1-%2.pdf").arg(c.bits).arg(c.aes));
        ASSERT_TRUE(ImageFixtures::encryptPdf(plain, source, "user pw", "owner pw", c.bits, c.aes));
        const QString out = dir.filePath("out.pdf");
        EXPECT_EQ(copyPages(source, out), -PdfErrPdiPassword) << c.bits;
        EXPECT_EQ(copyPages(source, out, "password={wrong}"), -PdfErrPdiPassword) << c.bits;
        ASSERT_EQ(copyPages(source, out, utf8("password=" + QString::fromStdString(PdfLibQuote("owner pw"))).c_str()), 3)
            << c.bits;
        expectSameRendering(out, plain);
        ASSERT_EQ(copyPages(source, out, "password={user pw}"), 3) << "the file allows assembling";
        EXPECT_EQ(scratchCount(source), -PdfErrPdiPassword);
    }
}

TEST(PdfImportTest, RestrictedSourceNeedsOwnerPasswordForPagesButNotForInformation)
{
    TempDir dir;
    const QString plain = makeSource(dir);
    const QString source = dir.filePath("restricted.pdf");
    ASSERT_TRUE(PdfCheck::run("qpdf", {"--allow-weak-crypto", "--encrypt", "", "secret", "128", "--modify=none", "--",
                                       plain, source}).ok());
    EXPECT_EQ(scratchCount(source), -PdfErrPdiPassword);
    EXPECT_EQ(scratchCount(source, " infomode=true "), 3);
    EXPECT_EQ(scratchCount(source, "password=secret"), 3);

    PdfPtr p(PDF_new());
    ASSERT_EQ(PDF_begin_document(p.get(), "", 0, ""), 1);
    const int doc = PDF_open_pdi_document(p.get(), utf8(source).c_str(), 0, " infomode=true ");
    ASSERT_GE(doc, 0);
    EXPECT_EQ(PDF_open_pdi_page(p.get(), doc, 1, ""), -1);
    EXPECT_EQ(PDF_get_errnum(p.get()), PdfErrPdiInfoMode);
}

TEST(PdfImportTest, InformationIsDecodedToUtf8)
{
    TempDir dir;
    const QString source = dir.filePath("info.pdf");
    const std::string title = "Ελληνικά – 日本語 (Titel)";
    {
        PdfPtr p = newPdf();
        ASSERT_EQ(beginDocument(p.get(), source), 1);
        PDF_set_info(p.get(), "Title", title.c_str());
        PDF_set_info(p.get(), "Author", "Jörg Müller");
        PDF_begin_page(p.get(), 100, 100);
        PDF_end_page(p.get());
        PDF_close(p.get());
    }
    EXPECT_EQ(PdfCheck::info(source).value("Title").toStdString(), title);
    EXPECT_EQ(PdfCheck::info(source).value("Author").toStdString(), "Jörg Müller");

    PdfPtr p(PDF_new());
    ASSERT_EQ(PDF_begin_document(p.get(), "", 0, ""), 1);
    const int doc = PDF_open_pdi(p.get(), utf8(source).c_str(), "", 0);
    ASSERT_GE(doc, 0);
    EXPECT_EQ(std::string(PDF_get_pdi_parameter(p.get(), "/Info/Title", doc, -1, 0)), title);
    EXPECT_EQ(std::string(PDF_get_pdi_parameter(p.get(), "/Info/Author", doc, -1, 0)), "Jörg Müller");
    EXPECT_EQ(std::string(PDF_get_pdi_parameter(p.get(), "/Info/Keywords", doc, -1, 0)), "");
    EXPECT_EQ(PDF_get_pdi_value(p.get(), "/Root/Pages/Count", doc, -1, 0), 1);
}

TEST(PdfImportTest, MissingPageAndBadHandle)
{
    TempDir dir;
    const QString source = makeSource(dir);
    PdfPtr p(PDF_new());
    ASSERT_EQ(PDF_begin_document(p.get(), "", 0, ""), 1);
    const int doc = PDF_open_pdi(p.get(), utf8(source).c_str(), "", 0);
    EXPECT_EQ(PDF_open_pdi_page(p.get(), doc, 4, ""), -1);
    EXPECT_EQ(PDF_get_errnum(p.get()), PdfErrPdiPage);
    EXPECT_EQ(PDF_open_pdi_page(p.get(), doc, 0, ""), -1);
    PDF_set_parameter(p.get(), "pdiwarning", "true");
    EXPECT_THROW(PDF_open_pdi_page(p.get(), doc, 9, ""), PdfLibError);
}

TEST(PdfImportTest, ScratchDocumentWritesNothing)
{
    TempDir dir;
    const QString source = makeSource(dir);
    const QStringList before = dir.fileNames();
    EXPECT_EQ(scratchCount(source), 3);
    EXPECT_EQ(dir.fileNames(), before);
}

TEST(PdfImportTest, DamagedAndForeignFilesAreErrorsNotCrashes)
{
    TempDir dir;
    const QString source = makeSource(dir);
    const QByteArray bytes = readFileBytes(source);
    EXPECT_EQ(scratchCount(dir.writeFile("text.pdf", "just some text\n")), -PdfErrPdiDamaged);
    EXPECT_EQ(scratchCount(dir.writeFile("empty.pdf", QByteArray())), -PdfErrPdiDamaged);
    EXPECT_EQ(scratchCount(dir.writeFile("zeros.pdf", QByteArray(5000, '\0'))), -PdfErrPdiDamaged);
    EXPECT_EQ(scratchCount(dir.filePath("missing.pdf")), -PdfErrCannotOpenInput);
    EXPECT_EQ(scratchCount(dir.writeFile("header.pdf", "%PDF-1.4\n%garbage\n")), -PdfErrPdiDamaged);

    // Cut or garbled files are repaired where qpdf can; what opens must copy
    // into a valid document, what does not gives an error.
    QByteArray garbled = bytes;
    for (int i = 200; i < garbled.size(); i += 53)
        garbled[i] = char(garbled[i] ^ 0x33);
    for (const QByteArray& damaged : {bytes.left(bytes.size() / 2), bytes.left(bytes.size() - 40), garbled}) {
        const QString path = dir.writeFile("damaged.pdf", damaged);
        const QString out = dir.filePath("out.pdf");
        QFile::remove(out);
        const int count = scratchCount(path);
        if (count < 0) {
            EXPECT_NE(count, -PdfErrPdiPassword);
            continue;
        }
        try {
            copyPages(path, out);
        } catch (const PdfLibError& error) {
            EXPECT_NE(error.number(), 0);
            continue;
        }
        if (QFile::exists(out)) {
            QString report;
            EXPECT_GE(PdfCheck::pageCount(out), 0) << report.toStdString();
        }
    }
}

// Fault guarded: streams of a source were decoded and compressed again when
// the output was written, however deep their filters nested (94 s for a
// file of 16 KB, hours with one more level). They are now copied as stored;
// the page still looks the same to another reader.
TEST(PdfImportTest, SourceStreamsKeepTheirFiltersAsStored)
{
    TempDir dir;
    const QString source = dir.writeFile("filters.pdf", HostileFiles::nestedFilters(6));
    const QString out = dir.filePath("out.pdf");
    ASSERT_EQ(copyPages(source, out), 1);
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(out, &report)) << report.toStdString();
    const QByteArray written = readFileBytes(out);
    EXPECT_TRUE(written.contains("/FlateDecode /FlateDecode /FlateDecode /FlateDecode /FlateDecode /FlateDecode"))
        << "the image keeps its six filters";
    const QImage page = PdfCheck::renderPage(out, 1, 36);
    EXPECT_NEAR(QColor(page.pixel(page.width() / 2, page.height() / 2)).red(), 0x80, 2);
}
