// Stopping the layer's long work on request (PDF_set_cancel_check): the
// page being made is given up, the document stays as it was before it, and
// a document written whole at its close leaves no file when stopped there.

#include "ImageFixtures.h"
#include "PdfCheck.h"
#include "PdfTestImages.h"
#include "PdfTestUtil.h"
#include "SparsePdf.h"
#include "TempDir.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// The job's cancel as the layer sees it: asked again and again (once a call
// has done a megabyte of work); once armed it says "stop" after `allowed`
// more questions, so that some of the work is done before the stop.
struct CancelSwitch {
    bool armed = false;
    int allowed = 0;
    int asked = 0;

    std::function<bool()> check()
    {
        return [this] { return armed && ++asked > allowed; };
    }
};

// Places `file` alone on a page; throws what the layer throws.
void placeImagePage(PDF* p, const char* type, const QString& file)
{
    const int image = PDF_load_image(p, type, utf8(file).c_str(), 0, "");
    ASSERT_GE(image, 0);
    PDF_begin_page(p, 595, 842);
    PDF_fit_image(p, image, 0, 0, " boxsize {595 842} fitmethod meet ");
    PDF_close_image(p, image);
    PDF_end_page(p);
}

// A PDF file of one page that draws an uncompressed image of `bytes` bytes
// of noise: copied as it is stored when the page is imported.
QByteArray pdfWithLargeImage(int bytes)
{
    const int width = 1000;
    const int height = bytes / (3 * width);
    const QImage pixels = PdfTestImages::noise(width, height).convertToFormat(QImage::Format_RGB888);
    QByteArray data;
    data.reserve(3 * width * height);
    for (int y = 0; y < height; ++y)
        data.append(reinterpret_cast<const char*>(pixels.constScanLine(y)), 3 * width);
    const QByteArray content = "q 595 0 0 842 0 0 cm /Im1 Do Q";
    const QByteArray page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
                            "/Resources << /XObject << /Im1 5 0 R >> >> >>";
    return handMadePdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", page, streamObject(content),
         streamObject(data, "/Type /XObject /Subtype /Image /Width " + QByteArray::number(width) + " /Height "
                                + QByteArray::number(height) + " /ColorSpace /DeviceRGB /BitsPerComponent 8")});
}

struct LongPage {
    const char* name;
    // Writes the source into `dir` and places it on a page of `p`.
    std::function<void(PDF* p, const TempDir& dir)> place;
    // Questions the cancel lets pass before it stops the page.
    int allowed = 1;
};

void placeFirstPageOf(PDF* p, const QString& file)
{
    const int doc = PDF_open_pdi_document(p, utf8(file).c_str(), 0, "");
    ASSERT_GE(doc, 0);
    ASSERT_TRUE(placeImportedPage(p, doc, 1));
    PDF_close_pdi(p, doc);
}

void placeFromFile(PDF* p, const TempDir& dir, const char* name, const char* type)
{
    placeImagePage(p, type, dir.filePath(QString::fromLatin1(name)));
}

const LongPage kLongPages[] = {
    {"PngCheckedWhenLoaded",
     [](PDF* p, const TempDir& dir) {
         ASSERT_TRUE(ImageFixtures::writeImage(dir.filePath(QStringLiteral("big.png")),
                                               PdfTestImages::noise(1500, 1500), "PNG"));
         placeFromFile(p, dir, "big.png", "png");
     }},
    {"PngWithAlphaDecoded",
     [](PDF* p, const TempDir& dir) {
         QImage image = PdfTestImages::noise(1500, 1500).convertToFormat(QImage::Format_ARGB32);
         image.setPixelColor(0, 0, QColor(10, 20, 30, 128));
         ASSERT_TRUE(PdfTestImages::writePng(dir.filePath(QStringLiteral("alpha.png")), image, {6, 8, false, false}));
         placeFromFile(p, dir, "alpha.png", "png");
     }},
    {"BmpDecoded",
     [](PDF* p, const TempDir& dir) {
         ASSERT_TRUE(ImageFixtures::writeImage(dir.filePath(QStringLiteral("big.bmp")),
                                               PdfTestImages::noise(1500, 1500), "BMP"));
         placeFromFile(p, dir, "big.bmp", "bmp");
     }},
    {"TiffConvertedWhenWritten",
     [](PDF* p, const TempDir& dir) {
         ASSERT_TRUE(ImageFixtures::writeTiff(dir.filePath(QStringLiteral("big.tif")),
                                              {PdfTestImages::noise(1500, 1500)}, 1 /* none */));
         placeFromFile(p, dir, "big.tif", "tiff");
     }},
    {"ImportedPageWithALargeImageStream",
     [](PDF* p, const TempDir& dir) {
         placeFirstPageOf(p, dir.writeFile(QStringLiteral("big.pdf"), pdfWithLargeImage(40 << 20)));
     }},
    // A stream of 2 GB copied from file to file, stopped once a good part of
    // it is in the output: the part written is taken back out.
    {"ImportedPageOfATwoGigabyteSource",
     [](PDF* p, const TempDir& dir) {
         const QString file = dir.filePath(QStringLiteral("huge.pdf"));
         ASSERT_TRUE(SparsePdf::write(utf8(file), std::uint64_t(2100) << 20));
         placeFirstPageOf(p, file);
     },
     30},
};

class PdfCancelLongPageTest : public ::testing::TestWithParam<LongPage>
{
};

} // namespace

// A cancel while one long page is made gives up that page and only it: the
// call throws the cancel (never another error), the pages before stay, and
// the document can go on (Continue after Cancel) and be closed.
TEST_P(PdfCancelLongPageTest, GivesUpThatPageAndKeepsTheDocument)
{
    TempDir dir;
    ASSERT_TRUE(ImageFixtures::writeImage(dir.filePath(QStringLiteral("small.jpg")), ImageFixtures::pattern(120, 80, 1),
                                          "JPEG"));
    const QString out = dir.filePath(QStringLiteral("out.pdf"));
    PdfPtr p = newPdf();
    CancelSwitch cancel;
    cancel.allowed = GetParam().allowed;
    PDF_set_cancel_check(p.get(), cancel.check());
    ASSERT_EQ(beginDocument(p.get(), out), 1);
    placeImagePage(p.get(), "jpeg", dir.filePath(QStringLiteral("small.jpg")));

    cancel.armed = true;
    try {
        GetParam().place(p.get(), dir);
        ADD_FAILURE() << "the long page was not stopped";
    } catch (const PdfLibError& error) {
        EXPECT_EQ(error.number(), PdfErrCancelled) << error.message();
        EXPECT_EQ(error.category(), PdfLibError::Category::Cancelled);
    }
    EXPECT_GT(cancel.asked, cancel.allowed) << "stopped by the check";
    EXPECT_EQ(PDF_get_errnum(p.get()), PdfErrCancelled);

    cancel.armed = false;
    placeImagePage(p.get(), "jpeg", dir.filePath(QStringLiteral("small.jpg")));
    PDF_close(p.get());
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(out, &report)) << report.toStdString();
    EXPECT_EQ(PdfCheck::pageCount(out), 2);
    EXPECT_EQ(PdfCheck::images(out).size(), 2);
    // Nothing of the page given up stays in the file or beside it.
    EXPECT_LT(QFileInfo(out).size(), 64 * 1024);
    const QStringList hidden = dir.fileNames().filter(QRegularExpression(QStringLiteral("^\\.")));
    EXPECT_TRUE(hidden.isEmpty()) << hidden.join(u' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Sources, PdfCancelLongPageTest, ::testing::ValuesIn(kLongPages),
                         [](const ::testing::TestParamInfo<LongPage>& info) { return std::string(info.param.name); });

// Plain and encrypted documents (RC4 128-bit, AES 128-bit): the copies of
// large stream data go on behind the pages written.
class PdfCancelCopiesTest : public ::testing::TestWithParam<const char*>
{
};

// A cancel while a page's own copy runs gives up that page and only it: the
// copies of the pages before it, which may still be under way, are written
// whole and read back (decrypted) as their sources in poppler; the copy of
// the page given up (2 GB, seconds of copying) stops and is cut off.
TEST_P(PdfCancelCopiesTest, PageGivenUpWhileItsCopyRunsKeepsTheCopiesBeforeIt)
{
    const QString password = *GetParam() != 0 ? QStringLiteral("user") : QString();
    TempDir dir;
    // Sparse sources: their image data is a hole that reads as zeros.
    const QString before = dir.filePath(QStringLiteral("before.pdf"));
    const QString huge = dir.filePath(QStringLiteral("huge.pdf"));
    const std::uint64_t beforeBytes = std::uint64_t(40) << 20;
    ASSERT_TRUE(SparsePdf::write(utf8(before), beforeBytes));
    ASSERT_TRUE(SparsePdf::write(utf8(huge), std::uint64_t(2) << 30));
    ASSERT_TRUE(ImageFixtures::writeImage(dir.filePath(QStringLiteral("small.jpg")), ImageFixtures::pattern(120, 80, 1),
                                          "JPEG"));
    const QString out = dir.filePath(QStringLiteral("out.pdf"));
    PdfPtr p = newPdf();
    setSecurityLevel(p.get(), GetParam());
    CancelSwitch cancel;
    PDF_set_cancel_check(p.get(), cancel.check());
    ASSERT_EQ(beginDocument(p.get(), out), 1);
    const auto importPage = [&p](const QString& file) {
        const int doc = PDF_open_pdi_document(p.get(), utf8(file).c_str(), 0, "");
        ASSERT_GE(doc, 0);
        ASSERT_TRUE(placeImportedPage(p.get(), doc, 1));
        PDF_close_pdi(p.get(), doc);
    };
    importPage(before);
    importPage(before);

    cancel.armed = true;
    try {
        importPage(huge);
        ADD_FAILURE() << "the page of the large copy was not stopped";
    } catch (const PdfLibError& error) {
        EXPECT_EQ(error.number(), PdfErrCancelled) << error.message();
    }
    cancel.armed = false;
    placeImagePage(p.get(), "jpeg", dir.filePath(QStringLiteral("small.jpg")));
    PDF_close(p.get());

    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(out, &report, password)) << report.toStdString();
    EXPECT_EQ(PdfCheck::pageCount(out, password), 3);
    EXPECT_LT(QFileInfo(out).size(), qint64(3 * beforeBytes)) << "the copy given up is cut off";
    // Read (decrypted) by poppler, the copied images are their sources' black.
    const QList<QByteArray> streams = PdfCheck::imageStreams(out, password);
    ASSERT_EQ(streams.size(), 3);
    for (int i = 0; i < 2; ++i) {
        QImage image;
        ASSERT_TRUE(image.loadFromData(streams[i])) << "image " << i;
        EXPECT_EQ(image.size(), QSize(16384, int(beforeBytes / (3 * 16384)))) << "image " << i;
        image = image.convertToFormat(QImage::Format_Grayscale8);
        bool black = true;
        for (int y = 0; y < image.height() && black; ++y) {
            const uchar* row = image.constScanLine(y);
            black = std::all_of(row, row + image.width(), [](uchar v) { return v == 0; });
        }
        EXPECT_TRUE(black) << "image " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, PdfCancelCopiesTest, ::testing::Values("1.4", "1.6", ""),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return securityLevelName(info.param);
                         });

// The close of a document written as it grows runs to its end after a
// cancel: the pages placed before it are in the file.
TEST(PdfCancelTest, CloseAfterACancelWritesThePagesPlaced)
{
    TempDir dir;
    ASSERT_TRUE(ImageFixtures::writeImage(dir.filePath(QStringLiteral("small.png")), ImageFixtures::pattern(120, 80, 2),
                                          "PNG"));
    const QString out = dir.filePath(QStringLiteral("out.pdf"));
    PdfPtr p = newPdf();
    bool cancelled = false;
    PDF_set_cancel_check(p.get(), [&cancelled] { return cancelled; });
    ASSERT_EQ(beginDocument(p.get(), out), 1);
    for (int i = 0; i < 3; ++i)
        placeImagePage(p.get(), "png", dir.filePath(QStringLiteral("small.png")));
    cancelled = true;
    PDF_close(p.get());
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(out, &report)) << report.toStdString();
    EXPECT_EQ(PdfCheck::pageCount(out), 3);
}

// A document written whole at its close (fast web view) reports the
// writer's progress there and stops on a cancel: no file is left, an older
// file of the same name keeps its content, and the document is given up.
TEST(PdfCancelTest, LinearisedCloseShowsProgressAndStopsWithoutAFile)
{
    TempDir dir;
    const QString image = dir.filePath(QStringLiteral("page.png"));
    ASSERT_TRUE(ImageFixtures::writeImage(image, PdfTestImages::noise(600, 600), "PNG"));
    const QByteArray old = "%PDF-1.4 the user's older file\n";
    const QString out = dir.writeFile(QStringLiteral("out.pdf"), old);

    QList<int> progress;
    bool cancelled = false;
    PdfPtr p = newPdf();
    PDF_set_cancel_check(p.get(), [&cancelled] { return cancelled; });
    PDF_set_write_progress(p.get(), [&](int percent) {
        progress.append(percent);
        cancelled = percent >= 10; // pressed while the writer is well under way
    });
    ASSERT_EQ(beginDocument(p.get(), out, "linearize=true"), 1);
    for (int i = 0; i < 8; ++i)
        placeImagePage(p.get(), "png", image);
    EXPECT_TRUE(progress.isEmpty()) << "nothing is written before the close";
    try {
        PDF_close(p.get());
        ADD_FAILURE() << "the close was not stopped";
    } catch (const PdfLibError& error) {
        EXPECT_EQ(error.number(), PdfErrCancelled) << error.message();
    }
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_LT(progress.last(), 100);
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), old);
    EXPECT_EQ(dir.fileNames(), (QStringList{QStringLiteral("out.pdf"), QStringLiteral("page.png")}));
}

// Without a cancel the same close runs to 100 % and writes a linearised file.
TEST(PdfCancelTest, LinearisedCloseReportsItsProgressToTheEnd)
{
    TempDir dir;
    const QString image = dir.filePath(QStringLiteral("page.jpg"));
    ASSERT_TRUE(ImageFixtures::writeImage(image, ImageFixtures::pattern(300, 200, 3), "JPEG"));
    const QString out = dir.filePath(QStringLiteral("out.pdf"));
    QList<int> progress;
    PdfPtr p = newPdf();
    PDF_set_cancel_check(p.get(), [] { return false; });
    PDF_set_write_progress(p.get(), [&progress](int percent) { progress.append(percent); });
    ASSERT_EQ(beginDocument(p.get(), out, "linearize=true"), 1);
    for (int i = 0; i < 4; ++i)
        placeImagePage(p.get(), "jpeg", image);
    PDF_close(p.get());
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last(), 100);
    EXPECT_TRUE(PdfCheck::isLinearized(out));
    EXPECT_EQ(PdfCheck::pageCount(out), 4);
}

// Opening a large source PDF stops on a cancel with the cancel error, also
// where the parser would have turned the stop into a damaged file.
TEST(PdfCancelTest, OpeningASourceStopsWithTheCancelNotAsDamage)
{
    TempDir dir;
    // No cross-reference table: the parser reads the whole file to rebuild it.
    QByteArray damaged = pdfWithLargeImage(3 << 20);
    damaged.truncate(damaged.lastIndexOf("xref"));
    const QString file = dir.writeFile(QStringLiteral("damaged.pdf"), damaged);
    PdfPtr p = newPdf();
    CancelSwitch cancel;
    cancel.armed = true;
    cancel.allowed = 3;
    PDF_set_cancel_check(p.get(), cancel.check());
    ASSERT_EQ(beginDocument(p.get(), ""), 1);
    try {
        PDF_open_pdi_document(p.get(), utf8(file).c_str(), 0, "");
        ADD_FAILURE() << "the open was not stopped";
    } catch (const PdfLibError& error) {
        EXPECT_EQ(error.number(), PdfErrCancelled) << error.message();
    }
    cancel.armed = false;
    EXPECT_GE(PDF_open_pdi_document(p.get(), utf8(file).c_str(), 0, ""), 0) << "the object is still usable";
}
