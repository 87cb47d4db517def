#include "pdflib/PdfLib.h"

#include "HostileFiles.h"
#include "ImageFixtures.h"
#include "PdfCheck.h"
#include "PdfTestUtil.h"
#include "TempDir.h"

#include <QFile>
#include <QRegularExpression>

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
    PDF_close_pdi(p.get(), doc); // the file is still read when the output is written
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
    const int result =
        doc < 0 ? -PDF_get_errnum(p.get()) : int(PDF_get_pdi_value(p.get(), "/Root/Pages/Count", doc, -1, 0));
    PDF_end_page(p.get());
    PDF_close(p.get());
    return result;
}

// A one-page PDF file written object by object: `pageEntries` go into the
// page dictionary (with /Parent, /Resources and /Contents 4 0 R), `content`
// is the page's content stream, `extra` are further objects from number 5 on.
QString writeRawPdf(const TempDir& dir, const QString& name, const QByteArray& pageEntries, const QByteArray& content,
                    const QList<QByteArray>& extra = {})
{
    QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /Resources << >> /Contents 4 0 R " + pageEntries + " >>",
        streamObject(content),
    };
    objects += extra;
    return dir.writeFile(name, handMadePdf(objects));
}

// A picture that shows which way up it is: a dark bar along the bottom and
// a red block in the upper-left corner of a 300 x 400 area.
const QByteArray orientedContent = "0 0 0 rg 0 0 300 40 re f 1 0 0 rg 20 300 80 80 re f";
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

// Fault guarded: a /Rotate of -90, 450, 540, 990 ... was taken as none, so
// landscape pages came out portrait and turned pages upside down.
TEST(PdfImportTest, AnyMultipleOf90IsARotation)
{
    TempDir dir;
    struct Case {
        int rotate;
        int quarter;
    };
    for (const Case c : {Case{-90, 270}, Case{-180, 180}, Case{-270, 90}, Case{450, 90}, Case{540, 180}, Case{990, 270},
                         Case{-630, 90}, Case{720, 0}, Case{45, 0}}) {
        const QString source =
            writeRawPdf(dir, QStringLiteral("r%1.pdf").arg(c.rotate),
                        "/MediaBox [0 0 300 400] /Rotate " + QByteArray::number(c.rotate), orientedContent);
        const QString reference =
            writeRawPdf(dir, QStringLiteral("n%1.pdf").arg(c.rotate),
                        "/MediaBox [0 0 300 400] /Rotate " + QByteArray::number(c.quarter), orientedContent);
        const QString out = dir.filePath("out.pdf");
        ASSERT_EQ(copyPages(source, out), 1) << c.rotate;
        const bool turned = c.quarter % 180 != 0;
        EXPECT_EQ(PdfCheck::pageSizes(out).value(0), turned ? QSizeF(400, 300) : QSizeF(300, 400)) << c.rotate;
        expectSameRendering(out, reference);
    }
}

// Fault guarded: a page without a media box anywhere in its page tree was
// refused as having no area; viewers show it on a Letter page.
TEST(PdfImportTest, PageWithoutMediaBoxIsALetterPage)
{
    TempDir dir;
    const QString source = writeRawPdf(dir, "nobox.pdf", "", orientedContent);
    const QString reference = writeRawPdf(dir, "letter.pdf", "/MediaBox [0 0 612 792]", orientedContent);
    const QString out = dir.filePath("out.pdf");
    ASSERT_EQ(copyPages(source, out), 1);
    EXPECT_EQ(PdfCheck::pageSizes(out).value(0), QSizeF(612, 792));
    expectSameRendering(out, reference);
}

// Fault guarded: annotations were dropped on import, so filled form fields
// lost their values and stamps vanished. What a viewer prints of them is
// now part of the imported page; hidden ones stay hidden.
TEST(PdfImportTest, PrintableAnnotationAppearancesAreFlattenedIntoThePage)
{
    TempDir dir;
    const QByteArray box = "/Type /XObject /Subtype /Form /BBox [0 0 50 50]";
    auto appearance = [&](const QByteArray& colour, const QByteArray& extra = QByteArray()) {
        return streamObject(colour + " rg 0 0 50 50 re f", box + " " + extra);
    };
    const QList<QByteArray> objects = {
        // 5: a printable stamp, red, drawn at twice its size
        "<< /Type /Annot /Subtype /Stamp /F 4 /Rect [150 200 250 300] /AP << /N 6 0 R >> >>",
        appearance("1 0 0"),
        // 7: a hidden one, blue
        "<< /Type /Annot /Subtype /Square /F 6 /Rect [30 60 80 110] /AP << /N 8 0 R >> >>",
        appearance("0 0 1"),
        // 9: a ticked check box: the "On" appearance (green) is shown, "Off" (grey) not
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
        "<< /Type /Annot /Subtype /Widget /FT /Btn /F 4 /Rect [200 60 250 110] /AS /On"
        " /AP << /N << /On 10 0 R /Off 11 0 R >> >> >>",
        appearance("0 0.6 0"),
        appearance("0.5 0.5 0.5"),
        // 12: a link without appearance
        "<< /Type /Annot /Subtype /Link /Rect [0 0 300 40] /Border [0 0 0] /A << /S /URI /URI (https://example.org) >> "
        ">>",
    };
    for (int rotate : {0, 90, -90}) {
        const QByteArray page =
            "/MediaBox [0 0 300 400] /Rotate " + QByteArray::number(rotate) + " /Annots [5 0 R 7 0 R 9 0 R 12 0 R]";
        const QString source =
            writeRawPdf(dir, QStringLiteral("annots%1.pdf").arg(rotate), page, orientedContent, objects);
        const QString out = dir.filePath("out.pdf");
        ASSERT_EQ(copyPages(source, out), 1);
        QString report;
        EXPECT_TRUE(PdfCheck::qpdfCheck(out, &report)) << report.toStdString();
        expectSameRendering(out, source);
        const QImage page1 = PdfCheck::renderPage(out, 1);
        // The stamps stay behind; the check box, a form field, comes along
        // on the upright page and is drawn on the turned ones.
        EXPECT_EQ(PdfCheck::qpdfJson(out).toJson().contains("/Annots"), rotate == 0);
        EXPECT_EQ(PdfCheck::qpdfJson(out).toJson().contains("/Stamp"), false);
        if (rotate == 0) {
            EXPECT_EQ(page1.pixel(200, 150), qRgb(255, 0, 0));
            EXPECT_EQ(page1.pixel(225, 315), qRgb(0, 153, 0));
            EXPECT_NE(page1.pixel(55, 315), qRgb(0, 0, 255));
        }
    }
}

TEST(PdfImportTest, EncryptedSourcesOpenWithTheirPasswords)
{
    TempDir dir;
    const QString plain = makeSource(dir);
    struct Case {
        int bits;
        bool aes;
    };
    for (const Case c : {Case{40, false}, Case{128, false}, Case{128, true}, Case{256, true}}) {
        const QString source = dir.filePath(QStringLiteral("enc-%1-%2.pdf").arg(c.bits).arg(c.aes));
        ASSERT_TRUE(ImageFixtures::encryptPdf(plain, source, "user pw", "owner pw", c.bits, c.aes));
        const QString out = dir.filePath("out.pdf");
        EXPECT_EQ(copyPages(source, out), -PdfErrPdiPassword) << c.bits;
        EXPECT_EQ(copyPages(source, out, "password={wrong}"), -PdfErrPdiPassword) << c.bits;
        ASSERT_EQ(copyPages(source, out, utf8("password=" + QString::fromStdString(PdfLibQuote("owner pw"))).c_str()),
                  3)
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
                                       plain, source})
                    .ok());
    EXPECT_EQ(scratchCount(source), -PdfErrPdiPassword);
    EXPECT_EQ(scratchCount(source, " infomode=true "), 3);
    EXPECT_EQ(scratchCount(source, "password=secret"), 3);

    // Fault guarded: the right user password was answered "the password is
    // wrong"; the message now says the owner password is needed.
    const QString withUser = dir.filePath("restricted-user.pdf");
    ASSERT_TRUE(ImageFixtures::encryptPdf(plain, withUser, "user pw", "secret", 128, true, {"--modify=none"}));
    struct Case {
        const char* options;
        const char* says;
    };
    for (const Case c : {Case{"password={user pw}", "needs its owner password"}, Case{"", "owner password"},
                         Case{"password={wrong}", "the password is wrong"}}) {
        const QString path = std::string(c.options).empty() ? source : withUser;
        PdfPtr q(PDF_new());
        PDF_set_parameter(q.get(), "pdiwarning", "false");
        ASSERT_EQ(PDF_begin_document(q.get(), "", 0, ""), 1);
        EXPECT_EQ(PDF_open_pdi(q.get(), utf8(path).c_str(), c.options, 0), -1);
        EXPECT_EQ(PDF_get_errnum(q.get()), PdfErrPdiPassword);
        EXPECT_TRUE(std::string(PDF_get_errmsg(q.get())).find(c.says) != std::string::npos)
            << c.options << ": " << PDF_get_errmsg(q.get());
    }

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
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("(/FlateDecode\\s*){6}")).match(QString::fromLatin1(written)).hasMatch())
        << "the image keeps its six filters";
    const QImage page = PdfCheck::renderPage(out, 1, 36);
    EXPECT_NEAR(QColor(page.pixel(page.width() / 2, page.height() / 2)).red(), 0x80, 2);
}

// A page placed on a page of its own size at scale 1 is the source page
// itself in the output: its content streams, resources and boxes copied,
// not drawn again through a form. It looks as in the source however its
// page is turned, cropped or annotated, and what its pages share is copied
// once.
TEST(PdfImportTest, PagePlacedAsItIsIsCopiedNotDrawnThroughAForm)
{
    TempDir dir;
    const QString source = dir.writeFile("varied.pdf", ImageFixtures::variedPdf());
    const QString out = dir.filePath("out.pdf");
    ASSERT_EQ(copyPages(source, out), 4);
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(out, &report)) << report.toStdString();
    expectSameRendering(out, source);
    const QByteArray json = PdfCheck::qpdfJson(out).toJson(QJsonDocument::Compact);
    EXPECT_FALSE(json.contains("\"/Fm1\"")) << "no page is wrapped in a form";
    EXPECT_TRUE(json.contains("\"/CropBox\":[-30,40,290,390]")) << "an upright page keeps its boxes";
    // pdfinfo gives the size of the crop box, turned.
    EXPECT_EQ(PdfCheck::pageSizes(out),
              (QList<QSizeF>{QSizeF(300, 400), QSizeF(340, 260), QSizeF(320, 350), QSizeF(400, 300)}));
    EXPECT_EQ(PdfCheck::images(out).size(), 4) << "one image on every page";
    EXPECT_EQ(json.count("\"/Subtype\":\"/Image\""), 1) << "the shared image is copied once";
}

// Any other placement of a page draws it through a form, on the page as it
// was begun or with what else is drawn on it.
TEST(PdfImportTest, OtherPlacementsDrawThePageThroughAForm)
{
    TempDir dir;
    const QString source = dir.writeFile("varied.pdf", ImageFixtures::variedPdf());
    struct Case {
        const char* name;
        const char* options;
        double x;
        bool stamp; // a text line drawn after the page
        bool cropped; // the output page has a crop box of its own
    };
    const Case cases[] = {
        {"in a box", " boxsize {200 200} fitmethod meet ", 0, false, false},
        {"scaled", " adjustpage scale 0.5 ", 0, false, false},
        {"turned", " adjustpage orientate west ", 0, false, false},
        {"moved", " adjustpage ", 10, false, false},
        {"stamped", " adjustpage ", 0, true, false},
        {"cropped", " adjustpage ", 0, false, true},
    };
    for (const Case& c : cases) {
        const QString out = dir.filePath(QStringLiteral("out.pdf"));
        {
            PdfPtr p = newPdf();
            ASSERT_EQ(beginDocument(p.get(), out), 1);
            const int doc = PDF_open_pdi(p.get(), utf8(source).c_str(), "", 0);
            ASSERT_GE(doc, 0);
            if (c.cropped) {
                PDF_set_value(p.get(), "CropBox/llx", 0);
                PDF_set_value(p.get(), "CropBox/lly", 0);
                PDF_set_value(p.get(), "CropBox/urx", 200);
                PDF_set_value(p.get(), "CropBox/ury", 200);
            }
            const int page = PDF_open_pdi_page(p.get(), doc, 2, "");
            PDF_begin_page(p.get(), 595, 842);
            PDF_fit_pdi_page(p.get(), page, c.x, 0, c.options);
            PDF_close_pdi_page(p.get(), page);
            if (c.stamp) {
                PDF_setfont(p.get(), PDF_load_font(p.get(), "Helvetica", 0, "winansi", ""), 12);
                PDF_fit_textline(p.get(), "Stamped", 0, 10, 10, "");
            }
            PDF_end_page(p.get());
            PDF_close(p.get());
        }
        QString report;
        EXPECT_TRUE(PdfCheck::qpdfCheck(out, &report)) << c.name << ": " << report.toStdString();
        EXPECT_TRUE(PdfCheck::qpdfJson(out).toJson(QJsonDocument::Compact).contains("\"/Fm1\"")) << c.name;
        EXPECT_EQ(PdfCheck::text(out).contains(QLatin1String("Stamped")), c.stamp) << c.name;
    }
}
