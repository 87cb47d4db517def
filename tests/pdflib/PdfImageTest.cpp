#include "pdflib/PdfLib.h"

#include "HostileFiles.h"
#include "ImageFixtures.h"
#include "PdfCheck.h"
#include "PdfTestImages.h"
#include "PdfTestUtil.h"
#include "ProcessCounters.h"
#include "TempDir.h"

#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <functional>
#include <limits>
#include <ostream>

#include <gtest/gtest.h>
#include <tiffio.h>

namespace {

// One page adapted to one image placed at 0 0; returns the output path.
QString placeOne(const TempDir& dir, const QString& image, const char* type = "auto",
                 const char* fitOptions = "adjustpage dpi 18", const char* loadOptions = "",
                 const char* compatibility = "1.6")
{
    const QString out = dir.filePath(QStringLiteral("out.pdf"));
    QFile::remove(out);
    PdfPtr p = newPdf();
    PDF_set_parameter(p.get(), "compatibility", compatibility);
    EXPECT_EQ(beginDocument(p.get(), out), 1);
    const int handle = PDF_load_image(p.get(), type, utf8(image).c_str(), 0, loadOptions);
    PDF_begin_page(p.get(), 595, 842);
    PDF_fit_image(p.get(), handle, 0, 0, fitOptions);
    PDF_close_image(p.get(), handle);
    PDF_end_page(p.get());
    PDF_close(p.get());
    return out;
}

// The page of a document that placePixels() wrote, one pixel a source pixel.
// Images are placed four times their size: poppler smooths images drawn at
// less than four times their size, so only then does a page show the source
// pixels exactly.
QImage pixels(const QString& pdf, int pageNumber = 1)
{
    const QImage page = PdfCheck::renderPage(pdf, pageNumber, 72);
    QImage result(page.width() / 4, page.height() / 4, QImage::Format_RGB32);
    for (int y = 0; y < result.height(); ++y) {
        for (int x = 0; x < result.width(); ++x)
            result.setPixel(x, y, page.pixel(4 * x + 2, 4 * y + 2));
    }
    return result;
}

QImage opaque(const QImage& image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

// `image` composited over white, as a page shows it.
QImage overWhite(const QImage& image)
{
    QImage result(image.size(), QImage::Format_RGB32);
    result.fill(Qt::white);
    QPainter painter(&result);
    painter.drawImage(0, 0, image);
    return result;
}

int loadError(const QString& path, const char* type = "auto")
{
    TempDir dir;
    PdfPtr p = newPdf();
    EXPECT_EQ(PDF_begin_document(p.get(), "", 0, ""), 1);
    try {
        PDF_load_image(p.get(), type, utf8(path).c_str(), 0, "");
    } catch (const PdfLibError& error) {
        EXPECT_EQ(error.number(), PDF_get_errnum(p.get()));
        EXPECT_EQ(error.apiName(), "PDF_load_image");
        EXPECT_FALSE(error.message().empty());
        return error.number();
    }
    return 0;
}

// The error number of a TIFF load with `options` (0 when it loads).
int loadErrorWith(const QString& path, const char* options)
{
    PdfPtr p = newPdf();
    EXPECT_EQ(PDF_begin_document(p.get(), "", 0, ""), 1);
    PDF_set_parameter(p.get(), "imagewarning", "false");
    return PDF_load_image(p.get(), "tiff", utf8(path).c_str(), 0, options) < 0 ? PDF_get_errnum(p.get()) : 0;
}

} // namespace

TEST(PdfImageTest, JpegIsEmbeddedAsItIs)
{
    TempDir dir;
    const QString source = dir.filePath("photo.jpg");
    ASSERT_TRUE(ImageFixtures::writeImage(source, ImageFixtures::pattern(120, 80), "JPEG", 85));
    const QString out = placeOne(dir, source, "jpeg", "adjustpage dpi 72");
    const auto images = PdfCheck::images(out);
    ASSERT_EQ(images.size(), 1);
    EXPECT_EQ(images[0].encoding, "jpeg");
    EXPECT_EQ(images[0].color, "rgb");
    EXPECT_EQ(images[0].width, 120);
    const auto streams = PdfCheck::imageStreams(out);
    ASSERT_EQ(streams.size(), 1);
    EXPECT_EQ(streams[0], readFileBytes(source));
    EXPECT_EQ(PdfCheck::pageSizes(out).value(0), QSizeF(120, 80));
}

TEST(PdfImageTest, GreyJpegStaysGrey)
{
    TempDir dir;
    const QString source = dir.filePath("grey.jpg");
    const QImage grey = ImageFixtures::pattern(64, 48).convertToFormat(QImage::Format_Grayscale8);
    ASSERT_TRUE(ImageFixtures::writeImage(source, grey, "JPEG"));
    const QString out = placeOne(dir, source, "jpeg");
    const auto images = PdfCheck::images(out);
    ASSERT_EQ(images.size(), 1);
    EXPECT_EQ(images[0].color, "gray");
    EXPECT_EQ(PdfCheck::imageStreams(out).value(0), readFileBytes(source));
}

TEST(PdfImageTest, AdobeCmykJpegIsInvertedByItsDecodeArray)
{
    TempDir dir;
    const QString black = dir.filePath("black.jpg");
    const QString white = dir.filePath("white.jpg");
    ASSERT_TRUE(PdfTestImages::writeCmykJpeg(black, 16, 16, 0, 0, 0, 255));
    ASSERT_TRUE(PdfTestImages::writeCmykJpeg(white, 16, 16, 0, 0, 0, 0));
    QString out = placeOne(dir, black, "jpeg");
    EXPECT_EQ(PdfCheck::images(out).value(0).color, "cmyk");
    EXPECT_EQ(PdfCheck::imageStreams(out).value(0), readFileBytes(black));
    QImage page = pixels(out);
    EXPECT_LT(qGray(page.pixel(8, 8)), 40);
    out = placeOne(dir, white, "jpeg");
    page = pixels(out);
    EXPECT_GT(qGray(page.pixel(8, 8)), 235);
}

TEST(PdfImageTest, JpegResolutionSetsTheSizeForDpiZero)
{
    TempDir dir;
    const QString source = dir.filePath("scan.jpg");
    QImage image = ImageFixtures::pattern(300, 150);
    image.setDotsPerMeterX(5906); // 150 dpi
    image.setDotsPerMeterY(5906);
    ASSERT_TRUE(ImageFixtures::writeImage(source, image, "JPEG"));
    const QString out = placeOne(dir, source, "auto", " adjustpage  scale 1.00 dpi 0 ");
    const QSizeF size = PdfCheck::pageSizes(out).value(0);
    EXPECT_NEAR(size.width(), 144, 0.5);
    EXPECT_NEAR(size.height(), 72, 0.5);
}

TEST(PdfImageTest, Jpeg2000IsEmbeddedAsItIs)
{
    TempDir dir;
    const QImage image = ImageFixtures::pattern(90, 70, 3);
    for (bool jp2 : {true, false}) {
        const QString source = dir.filePath(jp2 ? "image.jp2" : "image.j2k");
        ASSERT_TRUE(PdfTestImages::writeJpeg2000(source, image, jp2));
        const QString out = placeOne(dir, source, "jpeg2000");
        const auto images = PdfCheck::images(out);
        ASSERT_EQ(images.size(), 1);
        EXPECT_EQ(images[0].encoding, "jpx");
        EXPECT_EQ(PdfCheck::imageStreams(out).value(0), readFileBytes(source));
        EXPECT_LE(PdfCheck::maxChannelDifference(pixels(out), opaque(image)), 1);
    }
}

// A bare four-component codestream is RGB with opacity only when its COD
// marker turns the multiple component transform on; without it the four
// components are CMYK, kept as they are.
TEST(PdfImageTest, FourComponentCodestreamIsCmykUnlessItsComponentsAreTransformed)
{
    TempDir dir;
    const QString source = dir.filePath("four.j2k");
    ASSERT_TRUE(PdfTestImages::writeJpeg2000(source, ImageFixtures::pattern(48, 36, 8), false, false, true));
    QByteArray bytes = readFileBytes(source);
    const qsizetype cod = bytes.indexOf(QByteArray("\xFF\x52", 2));
    ASSERT_GT(cod, 0);
    ASSERT_EQ(bytes[cod + 8], 1) << "the encoder transforms three or more components";
    ASSERT_NE(bytes[cod + 9], 0) << "decomposition levels follow the transform flag";
    bytes[cod + 8] = 0;
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();

    const QString out = placeOne(dir, source, "jpeg2000");
    const auto images = PdfCheck::images(out);
    ASSERT_EQ(images.size(), 1);
    EXPECT_EQ(images[0].encoding, "jpx");
    EXPECT_EQ(images[0].color, "cmyk");
    EXPECT_EQ(PdfCheck::imageStreams(out).value(0), bytes);
}

TEST(PdfImageTest, Jpeg2000NeedsPdf15)
{
    TempDir dir;
    const QString source = dir.filePath("image.jp2");
    ASSERT_TRUE(PdfTestImages::writeJpeg2000(source, ImageFixtures::pattern(40, 40)));
    PdfPtr p = newPdf();
    PDF_set_parameter(p.get(), "compatibility", "1.4");
    ASSERT_EQ(PDF_begin_document(p.get(), "", 0, ""), 1);
    PDF_set_parameter(p.get(), "imagewarning", "false");
    EXPECT_EQ(PDF_load_image(p.get(), "jpeg2000", utf8(source).c_str(), 0, ""), -1);
    EXPECT_EQ(PDF_get_errnum(p.get()), 1432);
    PDF_set_parameter(p.get(), "imagewarning", "true");
    EXPECT_THROW(PDF_load_image(p.get(), "jpeg2000", utf8(source).c_str(), 0, ""), PdfLibError);
    EXPECT_EQ(PDF_get_errnum(p.get()), 1432);
}

TEST(PdfImageTest, PngWithoutAlphaKeepsItsDataAndPixels)
{
    TempDir dir;
    const QString source = dir.filePath("image.png");
    const QImage image = opaque(ImageFixtures::pattern(97, 61, 1));
    ASSERT_TRUE(ImageFixtures::writeImage(source, image, "PNG"));
    const QString out = placeOne(dir, source, "png");
    EXPECT_EQ(PdfCheck::maxChannelDifference(pixels(out), image), 0);
    const QByteArray json = PdfCheck::qpdfJson(out).toJson(QJsonDocument::Compact);
    EXPECT_TRUE(json.contains("\"/Predictor\":15")) << json.left(2000).constData();
}

TEST(PdfImageTest, PngAlphaBecomesSoftMask)
{
    TempDir dir;
    QImage image = ImageFixtures::pattern(40, 30, 2).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            image.setPixel(x, y, qRgba(qRed(p), qGreen(p), qBlue(p), (x * 255) / 39));
        }
    }
    const QString source = dir.filePath("alpha.png");
    ASSERT_TRUE(ImageFixtures::writeImage(source, image, "PNG"));
    const QString out = placeOne(dir, source, "png");
    const auto images = PdfCheck::images(out);
    ASSERT_EQ(images.size(), 2);
    EXPECT_EQ(images[1].type, "smask");
    EXPECT_LE(PdfCheck::maxChannelDifference(pixels(out), overWhite(image)), 2);
}

TEST(PdfImageTest, PngAlphaBelowPdf14BecomesStencilMask)
{
    TempDir dir;
    // Half transparent, half nearly opaque: a stencil mask keeps what is
    // more opaque than not.
    const QImage colours = opaque(ImageFixtures::pattern(32, 32, 4));
    QImage image = colours.convertToFormat(QImage::Format_ARGB32);
    QImage expected = colours;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QRgb p = colours.pixel(x, y);
            image.setPixel(x, y, qRgba(qRed(p), qGreen(p), qBlue(p), y < 16 ? 40 : 220));
            if (y < 16)
                expected.setPixel(x, y, qRgb(255, 255, 255));
        }
    }
    const QString source = dir.filePath("holes.png");
    ASSERT_TRUE(ImageFixtures::writeImage(source, image, "PNG"));
    const QString out = placeOne(dir, source, "png", "adjustpage dpi 18", "", "1.3");
    EXPECT_EQ(PdfCheck::info(out).value("PDF version"), "1.3");
    EXPECT_EQ(PdfCheck::images(out).value(1).type, "mask");
    EXPECT_EQ(PdfCheck::maxChannelDifference(pixels(out), expected), 0);
}

TEST(PdfImageTest, PaletteTransparencyBecomesColourKey)
{
    TempDir dir;
    QImage image(24, 24, QImage::Format_Indexed8);
    image.setColorTable({qRgb(255, 0, 0), qRgba(0, 0, 0, 0), qRgb(0, 0, 255)});
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x)
            image.setPixel(x, y, uint((x / 8 + y / 8) % 3));
    }
    const QString png = dir.filePath("palette.png");
    const QString gif = dir.filePath("palette.gif");
    ASSERT_TRUE(ImageFixtures::writeImage(png, image, "PNG"));
    ASSERT_TRUE(PdfTestImages::writeGif(gif, image, 1));
    for (const QString& source : {png, gif}) {
        const QString out = placeOne(dir, source);
        EXPECT_EQ(PdfCheck::images(out).size(), 1) << "no soft mask for one transparent colour";
        const QByteArray json = PdfCheck::qpdfJson(out).toJson(QJsonDocument::Compact);
        EXPECT_TRUE(json.contains("\"/Mask\":[")) << source.toStdString();
        EXPECT_EQ(PdfCheck::maxChannelDifference(pixels(out), overWhite(image.convertToFormat(QImage::Format_ARGB32))),
                  0);
    }
}

TEST(PdfImageTest, BmpAndGifKeepTheirPixels)
{
    TempDir dir;
    const QImage image = opaque(ImageFixtures::pattern(45, 33, 5));
    const QString bmp = dir.filePath("image.bmp");
    ASSERT_TRUE(ImageFixtures::writeImage(bmp, image, "BMP"));
    EXPECT_EQ(PdfCheck::maxChannelDifference(pixels(placeOne(dir, bmp, "bmp")), image), 0);

    const QImage indexed = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    const QString gif = dir.filePath("image.gif");
    ASSERT_TRUE(PdfTestImages::writeGif(gif, indexed));
    EXPECT_EQ(PdfCheck::maxChannelDifference(pixels(placeOne(dir, gif, "gif")), opaque(indexed)), 0);
}

TEST(PdfImageTest, TiffPageIsChosenByNumber)
{
    TempDir dir;
    const QString source = dir.filePath("pages.tif");
    const QList<QImage> pages = {ImageFixtures::pattern(50, 40, 1), ImageFixtures::pattern(60, 30, 2),
                                 ImageFixtures::pattern(30, 60, 3)};
    ASSERT_TRUE(ImageFixtures::writeTiff(source, pages, COMPRESSION_LZW));
    const QString out = placeOne(dir, source, "tiff", "adjustpage dpi 18", "page=2");
    EXPECT_EQ(PdfCheck::maxChannelDifference(pixels(out), opaque(pages[1])), 0);

    PdfPtr p = newPdf();
    ASSERT_EQ(PDF_begin_document(p.get(), "", 0, ""), 1);
    PDF_set_parameter(p.get(), "imagewarning", "false");
    EXPECT_EQ(PDF_load_image(p.get(), "tiff", utf8(source).c_str(), 0, " honoriccprofile=false page=4"), -1);
    EXPECT_EQ(PDF_get_errnum(p.get()), PdfErrImagePage);
}

// Fault guarded: every page of a many-page TIFF reopened the file and walked
// its directories from the first, at load and again at write; pages are now
// found by remembered directory offsets, which must still give the right
// page in any order, in any object, and the new pages of a replaced file.
TEST(PdfImageTest, TiffPagesOfALongFileAreFoundInAnyOrder)
{
    TempDir dir;
    const QString source = dir.filePath("long.tif");
    QList<QImage> pages;
    for (int i = 0; i < 40; ++i)
        pages.append(opaque(ImageFixtures::pattern(8 + i, 6, i)));
    ASSERT_TRUE(ImageFixtures::writeTiff(source, pages, COMPRESSION_PACKBITS));
    for (int page : {37, 3, 40, 1, 38}) {
        const QString out = placeOne(dir, source, "tiff", "adjustpage dpi 18",
                                     QStringLiteral("page=%1").arg(page).toLatin1().constData());
        EXPECT_EQ(PdfCheck::maxChannelDifference(pixels(out), pages[page - 1]), 0) << "page " << page;
    }
    EXPECT_EQ(loadErrorWith(source, "page=41"), PdfErrImagePage);

    QList<QImage> others = {opaque(ImageFixtures::pattern(20, 20, 90)), opaque(ImageFixtures::pattern(21, 9, 91))};
    ASSERT_TRUE(QFile::remove(source));
    ASSERT_TRUE(ImageFixtures::writeTiff(source, others, COMPRESSION_LZW));
    EXPECT_EQ(
        PdfCheck::maxChannelDifference(pixels(placeOne(dir, source, "tiff", "adjustpage dpi 18", "page=2")), others[1]),
        0);
    EXPECT_EQ(loadErrorWith(source, "page=3"), PdfErrImagePage);
}

// The file read last stays open for its next page: pages of two files
// interleaved in one document, a page loaded twice and pages going back
// each come out as their own page.
TEST(PdfImageTest, TiffPagesInterleavedInOneDocumentAreEachTheirOwn)
{
    TempDir dir;
    QList<QImage> pages[2];
    QString sources[2];
    for (int file = 0; file < 2; ++file) {
        for (int i = 0; i < 6; ++i)
            pages[file].append(opaque(ImageFixtures::pattern(10 + i, 7 + file, 10 * file + i)));
        sources[file] = dir.filePath(QStringLiteral("f%1.tif").arg(file));
        ASSERT_TRUE(ImageFixtures::writeTiff(sources[file], pages[file], COMPRESSION_PACKBITS));
    }
    const std::pair<int, int> order[] = {{0, 1}, {0, 2}, {1, 1}, {0, 3}, {0, 3}, {1, 2}, {1, 3},
                                         {0, 6}, {0, 5}, {0, 4}, {1, 5}, {1, 6}, {0, 1}};
    const QString out = dir.filePath("interleaved.pdf");
    PdfPtr p = newPdf();
    ASSERT_EQ(beginDocument(p.get(), out), 1);
    for (const auto& [file, page] : order) {
        const int image = PDF_load_image(p.get(), "tiff", utf8(sources[file]).c_str(), 0,
                                         QStringLiteral("page=%1").arg(page).toLatin1().constData());
        ASSERT_GE(image, 0) << PDF_get_errmsg(p.get());
        PDF_begin_page(p.get(), 595, 842);
        PDF_fit_image(p.get(), image, 0, 0, "adjustpage dpi 18");
        PDF_close_image(p.get(), image);
        PDF_end_page(p.get());
    }
    PDF_close(p.get());
    ASSERT_TRUE(PdfCheck::qpdfCheck(out));
    for (int n = 0; n < int(std::size(order)); ++n) {
        const auto& [file, page] = order[n];
        EXPECT_EQ(PdfCheck::maxChannelDifference(pixels(out, n + 1), pages[file][page - 1]), 0)
            << "page " << n + 1 << ": file " << file << " page " << page;
    }
}

// The open file kept for the next page is checked as its path would be: a
// TIFF rewritten in place after its pages were loaded fails the document.
TEST(PdfImageTest, TiffRewrittenAfterLoadingFailsTheClose)
{
    TempDir dir;
    const QString source = dir.filePath("pages.tif");
    const QList<QImage> pages = {ImageFixtures::pattern(20, 10, 1), ImageFixtures::pattern(20, 10, 2)};
    ASSERT_TRUE(ImageFixtures::writeTiff(source, pages, COMPRESSION_NONE));
    PdfPtr p = newPdf();
    ASSERT_EQ(beginDocument(p.get(), dir.filePath("out.pdf")), 1);
    for (const char* page : {"page=2", "page=1"}) { // page 2 is written first, from the file still open
        const int image = PDF_load_image(p.get(), "tiff", utf8(source).c_str(), 0, page);
        ASSERT_GE(image, 0) << PDF_get_errmsg(p.get());
        PDF_begin_page(p.get(), 595, 842);
        PDF_fit_image(p.get(), image, 0, 0, "");
        PDF_close_image(p.get(), image);
        PDF_end_page(p.get());
    }
    const QByteArray bytes = readFileBytes(source);
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)); // the same file, not a new one
    ASSERT_EQ(file.write(bytes + QByteArray(16, '\0')), bytes.size() + 16);
    file.close();
    try {
        PDF_close(p.get());
        FAIL() << "a changed TIFF must fail the document";
    } catch (const PdfLibError& error) {
        EXPECT_EQ(error.number(), PdfErrCannotOpenInput);
        EXPECT_NE(error.message().find("pages.tif"), std::string::npos) << error.message();
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("out.pdf")));
}

// Fault guarded: the RGBA path read the whole page at once. It now reads a
// band of strips at a time in the file's row order, a bottom-up page turned
// when it is placed.
TEST(PdfImageTest, RgbaTiffReadInBandsKeepsItsRowsInOrder)
{
    TempDir dir;
    const QImage image = ImageFixtures::pattern(13, 11, 5).convertToFormat(QImage::Format_RGBA8888);
    for (int orientation : {ORIENTATION_TOPLEFT, ORIENTATION_BOTLEFT}) {
        const QString source = dir.filePath(QStringLiteral("o%1.tif").arg(orientation));
        TIFF* tiff = TIFFOpen(utf8(source).c_str(), "w");
        ASSERT_NE(tiff, nullptr);
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(image.width()));
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(image.height()));
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 4);
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, orientation);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 3);
        for (int y = 0; y < image.height(); ++y) {
            const int row = orientation == ORIENTATION_BOTLEFT ? image.height() - 1 - y : y;
            ASSERT_EQ(TIFFWriteScanline(tiff, const_cast<uchar*>(image.constScanLine(row)), uint32_t(y), 0), 1);
        }
        TIFFClose(tiff);
        EXPECT_EQ(PdfCheck::maxChannelDifference(pixels(placeOne(dir, source, "tiff")), opaque(image)), 0)
            << "orientation " << orientation;
    }
}

// Faults guarded: a header of 100,000 x 100,000 pixels made the RGBA path
// allocate gigabytes before reading a byte of data; a PNG bomb of 1.5 MB
// (grey, so copied rather than decoded) was inflated for seconds before it
// was refused. Such an image is now refused from its header, as too large,
// not as damaged, before any of its data is read or memory taken for its
// pixels.
TEST(PdfImageTest, ImagesAboveThePixelBudgetAreTooLarge)
{
    TempDir dir;
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"huge.tif", HostileFiles::tiffHeader(100000, 100000)},
        {"wide.tif", HostileFiles::tiffHeader(4000000, 100)},
        {"huge.png", HostileFiles::pngHeader(100000, 100000)},
        {"bomb.png", HostileFiles::pngBomb(40000, 40000, 1536 * 1024)},
        {"huge.bmp", HostileFiles::bmpRunLengthHeader(100000, 100000)},
        {"tall.bmp", HostileFiles::bmpRunLengthHeader(300, -1000000)},
        {"huge.gif", HostileFiles::gifHeader(60000, 60000)},
        {"huge.j2k", HostileFiles::jpeg2000Header(100000, 100000)},
        // Fault guarded: a JPEG's data is copied, not decoded, so its
        // header went unchecked and the PDF named an image viewers choked on.
        {"huge.jpg", HostileFiles::jpegHeader(65000, 65000)},
        {"wide.jpg", HostileFiles::jpegHeader(65535, 4097)},
    };
    for (const auto& c : cases) {
        const QString path = dir.writeFile(c.name, c.bytes);
        const long peakBefore = peakResidentKb();
        const qint64 readBefore = bytesReadByProcess();
        PdfPtr p = newPdf();
        PDF_set_parameter(p.get(), "compatibility", "1.6");
        ASSERT_EQ(PDF_begin_document(p.get(), "", 0, ""), 1);
        try {
            PDF_load_image(p.get(), "auto", utf8(path).c_str(), 0, "");
            ADD_FAILURE() << c.name << " was loaded";
        } catch (const PdfLibError& error) {
            EXPECT_EQ(error.number(), PdfErrImageTooLarge) << c.name;
            EXPECT_EQ(error.category(), PdfLibError::Category::Unsupported) << c.name;
            EXPECT_NE(error.message().find("too large"), std::string::npos) << error.message();
            EXPECT_NE(error.message().find(c.name), std::string::npos) << error.message();
        }
        EXPECT_LT(bytesReadByProcess() - readBefore, 256 * 1024)
            << c.name << " was refused only after reading its data";
        EXPECT_LT(peakResidentKb() - peakBefore, 64 * 1024) << c.name << " was refused only after decoding it";
    }
}

// Fault guarded: a page adapted to an image wider than 14,400 points
// ("Auto Size" with an image of more than 14,400 pixels at 72 dpi) was
// written larger than any page may be. Such a page is scaled into the
// limit as a whole, keeping its shape and what is drawn on it.
TEST(PdfImageTest, PageAdaptedToAHugeImageIsScaledIntoTheLargestPage)
{
    TempDir dir;
    QImage image(20000, 50, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 40));
    const QString source = dir.filePath("wide.png");
    ASSERT_TRUE(ImageFixtures::writeImage(source, image, "PNG"));
    const QString out = placeOne(dir, source, "png", "adjustpage dpi 72");
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(out, &report)) << report.toStdString();
    const QList<QSizeF> sizes = PdfCheck::pageSizes(out);
    ASSERT_EQ(sizes.size(), 1);
    EXPECT_NEAR(sizes[0].width(), 14400, 0.5);
    EXPECT_NEAR(sizes[0].height(), 50 * 14400.0 / 20000, 0.5);
    const QImage page = PdfCheck::renderPage(out, 1, 10);
    for (const QPoint at : {QPoint(2, page.height() / 2), QPoint(page.width() - 3, page.height() / 2)})
        EXPECT_NEAR(QColor(page.pixel(at)).red(), 200, 3) << "the image fills the page at " << at.x();
}

TEST(PdfImageTest, TiffCompressionsKeepTheirPixels)
{
    TempDir dir;
    const QImage image = opaque(ImageFixtures::pattern(41, 23, 7));
    for (int compression : {COMPRESSION_NONE, COMPRESSION_LZW, COMPRESSION_ADOBE_DEFLATE, COMPRESSION_PACKBITS}) {
        const QString source = dir.filePath(QStringLiteral("c%1.tif").arg(compression));
        ASSERT_TRUE(ImageFixtures::writeTiff(source, {image}, compression));
        EXPECT_EQ(PdfCheck::maxChannelDifference(pixels(placeOne(dir, source, "tiff")), image), 0)
            << "compression " << compression;
    }
}

TEST(PdfImageTest, BilevelG4TiffKeepsItsCcittData)
{
    TempDir dir;
    QImage image(70, 50, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).fillRect(10, 5, 30, 20, Qt::black);
    for (int compression : {COMPRESSION_CCITTFAX4, COMPRESSION_CCITTFAX3, COMPRESSION_NONE}) {
        const QString source = dir.filePath(QStringLiteral("fax%1.tif").arg(compression));
        ASSERT_TRUE(PdfTestImages::writeBilevelTiff(source, image, compression));
        const QString out = placeOne(dir, source, "tiff");
        const auto images = PdfCheck::images(out);
        ASSERT_EQ(images.size(), 1);
        EXPECT_EQ(images[0].bpc, 1);
        if (compression != COMPRESSION_NONE) {
            EXPECT_EQ(images[0].encoding, "ccitt") << compression;
        }
        EXPECT_EQ(PdfCheck::maxChannelDifference(pixels(out), image), 0) << compression;
    }
}

TEST(PdfImageTest, AutoRecognisesContentNotName)
{
    TempDir dir;
    const QString source = dir.filePath("really-a-png.jpg");
    const QImage image = opaque(ImageFixtures::pattern(20, 10));
    ASSERT_TRUE(ImageFixtures::writeImage(source, image, "PNG"));
    EXPECT_EQ(loadError(source, "jpeg"), PdfErrImageUnknown);
    EXPECT_EQ(PdfCheck::maxChannelDifference(pixels(placeOne(dir, source, "auto")), image), 0);
}

// Damaged inputs must give library errors (never crashes, also under the
// sanitizers) for every reader.
class PdfImageDamageTest : public ::testing::TestWithParam<const char*>
{
};

TEST_P(PdfImageDamageTest, TruncatedAndGarbledFilesAreErrors)
{
    TempDir dir;
    const QString format = GetParam();
    const QString source = dir.filePath("source." + format.toLower());
    const QImage image = ImageFixtures::pattern(64, 64, 9);
    if (format == "TIFF")
        ASSERT_TRUE(ImageFixtures::writeTiff(source, {image}, COMPRESSION_LZW));
    else if (format == "TIFF16") // read by our own sample reader
        ASSERT_TRUE(PdfTestImages::writeTiffImage(source, image, "greya16-tiled"));
    else if (format == "JP2")
        ASSERT_TRUE(PdfTestImages::writeJpeg2000(source, image));
    else if (format == "GIF")
        ASSERT_TRUE(PdfTestImages::writeGif(source, image.convertToFormat(QImage::Format_Indexed8)));
    else
        ASSERT_TRUE(ImageFixtures::writeImage(source, image, format.toLatin1().constData()));
    const QByteArray bytes = readFileBytes(source);

    const QString truncated = dir.writeFile("truncated", bytes.left(bytes.size() / 2));
    EXPECT_NE(loadError(truncated), 0) << "truncated " << format.toStdString();

    QByteArray garbled = bytes;
    for (int i = 8; i < garbled.size(); i += 7)
        garbled[i] = char(garbled[i] ^ 0x5A);
    const QString garbledPath = dir.writeFile("garbled", garbled);
    loadError(garbledPath); // may load or fail, but never crash

    QByteArray header = bytes.left(24);
    header.append(QByteArray(40, '\xFF'));
    EXPECT_NE(loadError(dir.writeFile("header-only", header)), 0) << format.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Formats, PdfImageDamageTest,
                         ::testing::Values("JPEG", "PNG", "TIFF", "TIFF16", "BMP", "GIF", "JP2"));

TEST(PdfImageTest, MissingAndEmptyFilesAreErrors)
{
    TempDir dir;
    EXPECT_EQ(loadError(dir.filePath("missing.png")), PdfErrCannotOpenInput);
    EXPECT_EQ(loadError(dir.writeFile("empty.png", QByteArray())), PdfErrImageUnknown);
    EXPECT_EQ(loadError(dir.writeFile("empty.jpg", QByteArray()), "jpeg"), PdfErrImageUnknown);
}

TEST(PdfImageTest, IccProfileIsEmbeddedUnlessRefused)
{
    TempDir dir;
    QImage image = ImageFixtures::pattern(64, 48).convertToFormat(QImage::Format_RGB32);
    image.setColorSpace(QColorSpace::SRgb);
    const QString source = dir.filePath("profiled.jpg");
    ASSERT_TRUE(ImageFixtures::writeImage(source, image, "JPEG"));
    ASSERT_TRUE(readFileBytes(source).contains("ICC_PROFILE")) << "Qt writes the profile";
    EXPECT_TRUE(PdfCheck::qpdfJson(placeOne(dir, source, "jpeg")).toJson().contains("/ICCBased"));
    EXPECT_FALSE(PdfCheck::qpdfJson(placeOne(dir, source, "jpeg", "adjustpage dpi 18", "honoriccprofile=false"))
                     .toJson()
                     .contains("/ICCBased"));
}

namespace {

// One image file of the table below, and the pixels an outside decoder
// (libpng, Qt, libtiff, openjpeg) or the picture it was made from shows.
struct Made {
    QString path;
    QImage expected; // with alpha where the file has it
};

struct Variant {
    std::string name;
    std::function<Made(const TempDir&, const QString& base)> make;
    int tolerance = 0; // per channel
};

std::ostream& operator<<(std::ostream& out, const Variant& v)
{
    return out << v.name;
}

// A picture with soft alpha in its right half and a fully transparent
// corner, so that masks show.
QImage withAlpha(QImage image)
{
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            const int alpha = x < image.width() / 2 ? 255 : (y < 4 ? 0 : 60 + 190 * y / image.height());
            image.setPixel(x, y, qRgba(qRed(p), qGreen(p), qBlue(p), alpha));
        }
    }
    return image;
}

QImage grayOf(const QImage& image)
{
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y) {
        for (int x = 0; x < result.width(); ++x) {
            const QRgb p = result.pixel(x, y);
            result.setPixel(x, y, qRgba(qGray(p), qGray(p), qGray(p), qAlpha(p)));
        }
    }
    return result;
}

Variant pngVariant(int colorType, int depth, bool interlaced, bool colourKey = false)
{
    Variant v;
    v.name = "png-type" + std::to_string(colorType) + "-" + std::to_string(depth) + (interlaced ? "-adam7" : "")
             + (colourKey ? "-key" : "");
    v.make = [=](const TempDir&, const QString& base) {
        const QImage picture = ImageFixtures::pattern(37, 29, colorType + depth);
        const QImage source = colorType == 4 || colorType == 6 ? withAlpha(picture) : picture;
        const QString path = base + ".png";
        EXPECT_TRUE(PdfTestImages::writePng(path, source, {colorType, depth, interlaced, colourKey}));
        return Made{path, PdfTestImages::readPngWithLibpng(path)};
    };
    v.tolerance = 1;
    return v;
}

QImage qtDecoded(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    return reader.read();
}

Variant jpegOrientation(int n)
{
    Variant v;
    v.name = "jpeg-exif-orientation-" + std::to_string(n);
    v.make = [=](const TempDir& dir, const QString& base) {
        const QString plain = dir.filePath("plain.jpg");
        EXPECT_TRUE(ImageFixtures::writeImage(
            plain, PdfTestImages::storedForOrientation(ImageFixtures::pattern(40, 24, n), n), "JPEG", 95));
        const QString path = base + ".jpg";
        dir.writeFile(QFileInfo(path).fileName(),
                      PdfTestImages::withSegments(readFileBytes(plain), PdfTestImages::exifSegment(n), true));
        return Made{path, qtDecoded(path)};
    };
    v.tolerance = 4;
    return v;
}

Variant jpegStrayBytes()
{
    Variant v;
    v.name = "jpeg-stray-bytes-before-a-marker";
    v.make = [](const TempDir& dir, const QString& base) {
        const QString plain = dir.filePath("plain.jpg");
        EXPECT_TRUE(ImageFixtures::writeImage(plain, ImageFixtures::pattern(33, 21, 2), "JPEG", 95));
        const QString path = base + ".jpg";
        dir.writeFile(QFileInfo(path).fileName(),
                      PdfTestImages::withSegments(readFileBytes(plain), QByteArray("\x00\x12\x34", 3), true));
        return Made{path, qtDecoded(path)};
    };
    v.tolerance = 4;
    return v;
}

Variant bmpVariant(const std::string& name, const PdfTestImages::BmpVariant& bmp, bool alpha = false)
{
    Variant v;
    v.name = "bmp-" + name;
    v.make = [=](const TempDir& dir, const QString& base) {
        const QImage picture = ImageFixtures::pattern(35, 27, bmp.bits);
        Made made;
        made.path = base + ".bmp";
        dir.writeFile(QFileInfo(made.path).fileName(),
                      PdfTestImages::bmpFile(alpha ? withAlpha(picture) : picture, bmp, made.expected));
        return made;
    };
    v.tolerance = 1; // bit fields scaled to 8 bits by rounding or by repeating bits
    return v;
}

// GIFs that giflib's whole-file read refuses but decoders show.
Variant gifVariant(const std::string& name, QSize screen, QPoint at,
                   const std::function<QByteArray(const QByteArray&)>& edit = {})
{
    Variant v;
    v.name = "gif-" + name;
    v.make = [=](const TempDir& dir, const QString& base) {
        const QImage indexed =
            ImageFixtures::pattern(30, 22, 6).convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
        const QString plain = dir.filePath("plain.gif");
        EXPECT_TRUE(PdfTestImages::writeGif(plain, indexed, -1, screen, at));
        const QString path = base + ".gif";
        dir.writeFile(QFileInfo(path).fileName(), edit ? edit(readFileBytes(plain)) : readFileBytes(plain));
        return Made{path, qtDecoded(path)};
    };
    return v;
}

std::vector<Variant> gifVariants()
{
    const int afterScreen = 13 + 3 * 256; // header, screen and its colour table
    return {
        gifVariant("empty-comment", {}, {},
                   [=](const QByteArray& b) {
                       return b.left(afterScreen) + QByteArray("\x21\xFE\x00", 3) + b.mid(afterScreen);
                   }),
        gifVariant("frame-past-the-screen", QSize(24, 16), QPoint(4, 3)),
        gifVariant("no-trailer", {}, {}, [](const QByteArray& b) { return b.left(b.size() - 1); }),
    };
}

// JPEG 2000 with an opacity channel: kept as it is with a decoded soft mask
// (JP2), or decoded (a bare four-component codestream, once taken for CMYK).
Variant jpeg2000Variant(const std::string& name, bool jp2, bool gray, bool alpha)
{
    Variant v;
    v.name = "jpeg2000-" + name;
    v.make = [=](const TempDir&, const QString& base) {
        const QImage picture = ImageFixtures::pattern(48, 36, 8); // 32 or more: five resolution levels
        const QImage source = alpha ? withAlpha(picture) : picture;
        const QString path = base + (jp2 ? ".jp2" : ".j2k");
        EXPECT_TRUE(PdfTestImages::writeJpeg2000(path, source, jp2, gray, alpha));
        return Made{path, gray ? grayOf(source) : source};
    };
    v.tolerance = 1;
    return v;
}

// TIFF layouts, each decoded by another path of the reader, in the given
// orientation; alpha unassociated and premultiplied.
Variant tiffVariant(const char* layout, int orientation)
{
    Variant v;
    v.name = std::string("tiff-") + layout + "-orientation-" + std::to_string(orientation);
    v.make = [=](const TempDir&, const QString& base) {
        QImage picture = ImageFixtures::pattern(33, 21, orientation);
        const std::string kind(layout);
        if (kind == "palette")
            picture = picture.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither)
                          .convertToFormat(QImage::Format_RGB32);
        else if (kind.rfind("g4", 0) == 0 || kind.rfind("g3", 0) == 0)
            picture = PdfTestImages::thresholded(picture);
        if (kind.rfind("rgba", 0) == 0 || kind.rfind("greya", 0) == 0)
            picture = withAlpha(picture);
        if (kind.rfind("grey", 0) == 0)
            picture = grayOf(picture);
        const QString path = base + ".tif";
        EXPECT_TRUE(PdfTestImages::writeTiffImage(path, PdfTestImages::storedForOrientation(picture, orientation),
                                                  layout, orientation));
        return Made{path, picture};
    };
    v.tolerance = std::string(layout) == "rgba-associated" ? 2 : 1;
    return v;
}

std::vector<Variant> bmpVariants()
{
    using B = PdfTestImages::BmpVariant;
    const std::array<quint32, 4> rgb565{0xF800, 0x07E0, 0x001F, 0};
    const std::array<quint32, 4> rgb111110{0xFFE00000, 0x001FFC00, 0x000003FF, 0};
    const std::array<quint32, 4> argb{0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    return {
        bmpVariant("os2-core-24", B{12, 24}),
        bmpVariant("os2-core-8-short-palette", B{12, 8, 0, {}, 20}),
        bmpVariant("os2-core-4-short-palette", B{12, 4, 0, {}, 9}),
        bmpVariant("os2-core-bad-planes", B{12, 24, 0, {}, 0, false, 7}),
        bmpVariant("os2-v2-16-byte-header", B{16, 24}),
        bmpVariant("os2-v2-64-byte-header", B{64, 8}),
        bmpVariant("info-1", B{40, 1}),
        bmpVariant("info-2", B{40, 2}),
        bmpVariant("info-4", B{40, 4}),
        bmpVariant("info-8", B{40, 8}),
        bmpVariant("info-8-short-palette", B{40, 8, 0, {}, 30}),
        bmpVariant("info-16-555", B{40, 16}),
        bmpVariant("info-16-565", B{40, 16, 3, rgb565}),
        bmpVariant("info-24", B{40, 24}),
        bmpVariant("info-24-top-down", B{40, 24, 0, {}, 0, true}),
        bmpVariant("info-24-bad-planes", B{40, 24, 0, {}, 0, false, 0}),
        bmpVariant("info-32", B{40, 32}),
        bmpVariant("info-32-11-11-10", B{40, 32, 3, rgb111110}),
        bmpVariant("info-32-alpha-bitfields", B{40, 32, 6, argb}, true),
        bmpVariant("v2-16-565", B{52, 16, 3, rgb565}),
        bmpVariant("v3-32-11-11-10", B{56, 32, 3, rgb111110}),
        bmpVariant("v4-32-11-11-10", B{108, 32, 3, rgb111110}),
        bmpVariant("v5-32-argb", B{124, 32, 3, argb}, true),
        bmpVariant("v5-8", B{124, 8}),
        bmpVariant("rle8", B{40, 8, 1}),
        bmpVariant("rle4", B{40, 4, 2}),
        bmpVariant("rle8-short-palette", B{40, 8, 1, {}, 40}),
    };
}

std::vector<Variant> variants()
{
    std::vector<Variant> all;
    // Every kind libpng writes, plain and Adam7 interlaced.
    for (bool interlaced : {false, true}) {
        for (int depth : {1, 2, 4, 8, 16})
            all.push_back(pngVariant(0, depth, interlaced));
        for (int type : {2, 4, 6}) {
            for (int depth : {8, 16})
                all.push_back(pngVariant(type, depth, interlaced));
        }
        all.push_back(pngVariant(3, 8, interlaced));
        for (int type : {0, 2}) {
            for (int depth : {8, 16})
                all.push_back(pngVariant(type, depth, interlaced, true));
        }
    }
    for (int n = 1; n <= 8; ++n)
        all.push_back(jpegOrientation(n));
    all.push_back(jpegStrayBytes());
    all.push_back(jpeg2000Variant("jp2-rgb-alpha", true, false, true));
    all.push_back(jpeg2000Variant("jp2-grey-alpha", true, true, true));
    all.push_back(jpeg2000Variant("codestream-rgb-alpha", false, false, true));
    all.push_back(jpeg2000Variant("codestream-rgb", false, false, false));
    for (const char* layout : {"rgb", "rgb-tiled", "palette", "g4", "g3", "g3-2d", "g4-strips", "g4-black", "g3-lsb",
                               "rgba", "rgba-associated", "grey16-tiled", "greya", "greya16-tiled"}) {
        for (int orientation = 1; orientation <= 8; ++orientation)
            all.push_back(tiffVariant(layout, orientation));
    }
    for (const char* layout : {"rgb32", "rgba-float32", "grey-float16", "cmyk16"})
        all.push_back(tiffVariant(layout, 1));
    for (std::vector<Variant> more : {gifVariants(), bmpVariants()}) {
        for (Variant& v : more)
            all.push_back(std::move(v));
    }
    return all;
}

class PdfImageVariantTest : public ::testing::TestWithParam<Variant>
{
};

} // namespace

// Faults guarded: interlaced PNG refused as corrupt; 16-bit colour keys that
// renderers disagree on; JPEG with stray bytes before a marker refused; a
// phone photo's EXIF orientation ignored; an uncompressed tiled TIFF refused
// as damaged; the last column of 16-bit grey tiles shown wrongly; grey with
// alpha taken for premultiplied; 32-bit, floating-point and 16-bit CMYK
// samples refused.
// Each file is placed four points a
// pixel and what poppler shows is compared with what the outside decoder
// shows, over white.
TEST_P(PdfImageVariantTest, IsShownAsItsDecoderShowsIt)
{
    TempDir dir;
    const Made made = GetParam().make(dir, dir.filePath("variant"));
    ASSERT_FALSE(made.expected.isNull());
    const QString out = placeOne(dir, made.path);
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(out, &report)) << report.toStdString();
    const QImage shown = pixels(out);
    const QImage expected = overWhite(made.expected);
    ASSERT_EQ(shown.size(), expected.size());
    EXPECT_LE(PdfCheck::maxChannelDifference(shown, expected), GetParam().tolerance);
}

INSTANTIATE_TEST_SUITE_P(Files, PdfImageVariantTest, ::testing::ValuesIn(variants()), [](const auto& info) {
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
});

// 16-bit TIFF samples keep their 16 bits where PDF can hold them (1.5 on)
// and are rounded to 8 below; alpha is a soft mask from 1.4 on and a
// stencil mask (shown where more opaque than not) below. Every version
// shows what the file holds.
TEST(PdfImageTest, SixteenBitTiffSamplesKeepTheirBitsWherePdfHoldsThem)
{
    TempDir dir;
    const QImage picture = grayOf(withAlpha(ImageFixtures::pattern(33, 21, 3)));
    const QString source = dir.filePath("grey-alpha-16.tif");
    ASSERT_TRUE(PdfTestImages::writeTiffImage(source, picture, "greya16-tiled"));
    QImage stencilled = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (qAlpha(picture.pixel(x, y)) < 128)
                stencilled.setPixel(x, y, qRgb(255, 255, 255));
        }
    }
    struct Case {
        const char* compatibility;
        int bits;
        const char* mask;
    };
    for (const Case& c : {Case{"1.3", 8, "mask"}, Case{"1.4", 8, "smask"}, Case{"1.5", 16, "smask"}}) {
        const QString out = placeOne(dir, source, "tiff", "adjustpage dpi 18", "", c.compatibility);
        QString report;
        EXPECT_TRUE(PdfCheck::qpdfCheck(out, &report)) << c.compatibility << ": " << report.toStdString();
        const auto images = PdfCheck::images(out);
        ASSERT_EQ(images.size(), 2) << c.compatibility;
        EXPECT_EQ(images[0].bpc, c.bits) << c.compatibility;
        EXPECT_EQ(images[0].color, "gray") << c.compatibility;
        EXPECT_EQ(images[1].type, c.mask) << c.compatibility;
        const QImage expected = std::string(c.mask) == "mask" ? stencilled : overWhite(picture);
        EXPECT_LE(PdfCheck::maxChannelDifference(pixels(out), expected), 1) << c.compatibility;
    }
}

// Fault guarded: a JPEG's resolution kept only in its EXIF or Photoshop
// data was ignored, so the page came out up to seven times too large. JFIF
// comes first, then EXIF, then Photoshop.
TEST(PdfImageTest, JpegResolutionComesFromJfifThenExifThenPhotoshop)
{
    TempDir dir;
    QImage image = ImageFixtures::pattern(300, 150);
    image.setDotsPerMeterX(3937); // 100 dpi
    image.setDotsPerMeterY(3937);
    const QString plain = dir.filePath("plain.jpg");
    ASSERT_TRUE(ImageFixtures::writeImage(plain, image, "JPEG"));
    const QByteArray withJfif = readFileBytes(plain);
    ASSERT_EQ(withJfif.mid(6, 5), QByteArray("JFIF\0", 5));
    QByteArray noJfifDensity = withJfif;
    noJfifDensity[13] = 0; // units: aspect ratio only

    struct Case {
        const char* name;
        QByteArray bytes;
        double dpi;
    };
    const QByteArray exif300 = PdfTestImages::exifSegment(1, 300, 300);
    const QByteArray exifCm = PdfTestImages::exifSegment(1, 118.11, 118.11, 3);
    const QByteArray photoshop200 = PdfTestImages::photoshopResolutionSegment(200);
    const Case cases[] = {
        {"JFIF only", withJfif, 100},
        {"JFIF before EXIF", PdfTestImages::withSegments(withJfif, exif300, true), 100},
        {"EXIF in inches", PdfTestImages::withSegments(noJfifDensity, exif300, true), 300},
        {"EXIF in centimetres", PdfTestImages::withSegments(noJfifDensity, exifCm, true), 300},
        {"EXIF before Photoshop", PdfTestImages::withSegments(noJfifDensity, exif300 + photoshop200, true), 300},
        {"Photoshop only", PdfTestImages::withSegments(noJfifDensity, photoshop200, true), 200},
        {"none", noJfifDensity, 72},
    };
    for (const Case& c : cases) {
        const QString source = dir.writeFile("case.jpg", c.bytes);
        const QString out = placeOne(dir, source, "jpeg", " adjustpage  scale 1.00 dpi 0 ");
        const QSizeF size = PdfCheck::pageSizes(out).value(0);
        EXPECT_NEAR(size.width(), 300 * 72 / c.dpi, 0.5) << c.name;
        EXPECT_NEAR(size.height(), 150 * 72 / c.dpi, 0.5) << c.name;
        EXPECT_EQ(PdfCheck::imageStreams(out).value(0), c.bytes) << c.name << ": copied as it is";
    }
}

// Files the layer cannot use are refused with a message that says why.
TEST(PdfImageTest, UnusableFilesAreRefusedWithTheReason)
{
    TempDir dir;
    const QImage picture = ImageFixtures::pattern(30, 20);
    QImage expected;
    auto bmp = [&](const PdfTestImages::BmpVariant& v) { return PdfTestImages::bmpFile(picture, v, expected); };
    const QByteArray rle = bmp({40, 8, 1});
    struct Case {
        const char* name;
        QByteArray bytes;
        int number;
        const char* says;
    };
    const Case cases[] = {
        {"bmp-jpeg-data", bmp({40, 24, 4}), PdfErrImageUnsupported, "JPEG or PNG data"},
        {"bmp-64-bit", bmp({40, 64}), PdfErrImageUnsupported, "64 bits a pixel"},
        {"bmp-os2-huffman", bmp({64, 1, 3}), PdfErrImageUnsupported, "OS/2 Huffman"},
        {"bmp-rle-cut", rle.chopped(20), PdfErrImageDamaged, "run-length data is truncated"},
        {"bmp-rows-cut", bmp({40, 24}).chopped(200), PdfErrImageDamaged, "truncated"},
    };
    for (const Case& c : cases) {
        const QString path = dir.writeFile(QString::fromLatin1(c.name), c.bytes);
        PdfPtr p = newPdf();
        PDF_set_parameter(p.get(), "imagewarning", "false");
        ASSERT_EQ(PDF_begin_document(p.get(), "", 0, ""), 1);
        EXPECT_EQ(PDF_load_image(p.get(), "auto", utf8(path).c_str(), 0, ""), -1) << c.name;
        EXPECT_EQ(PDF_get_errnum(p.get()), c.number) << c.name;
        const std::string message = PDF_get_errmsg(p.get());
        EXPECT_NE(message.find(c.says), std::string::npos) << c.name << ": " << message;
        EXPECT_NE(message.find(c.name), std::string::npos) << "the message names the file: " << message;
    }
}

// Fault guarded: CIELab colours were off (white came out 255 252 222), and
// so they stayed for 16-bit, planar and tiled files, which took libtiff's
// RGBA path. Reference values: sRGB colours and greys and their CIELab
// (D65), the latter rounded to what the file holds; ImageMagick's decode of
// the same file is the second opinion.
namespace {

struct LabCase {
    const char* name;
    PdfTestImages::LabLayout layout;
};

void PrintTo(const LabCase& c, std::ostream* os)
{
    *os << c.name;
}

class CieLabTiffTest : public ::testing::TestWithParam<LabCase>
{
};

// `path` as ImageMagick shows it in sRGB; a null image when it cannot.
QImage decodedByImageMagick(const QString& path, int width, int height)
{
    const PdfCheck::ToolResult result = PdfCheck::run(
        QStringLiteral("convert"), {path, QStringLiteral("-colorspace"), QStringLiteral("sRGB"),
                                    QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("rgb:-")});
    if (!result.ok() || result.out.size() != width * height * 3)
        return QImage();
    return QImage(reinterpret_cast<const uchar*>(result.out.constData()), width, height, width * 3,
                  QImage::Format_RGB888)
        .copy();
}

int channelDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

} // namespace

TEST_P(CieLabTiffTest, ShowsItsColoursAsTheCommonDecodersDo)
{
    TempDir dir;
    struct Colour {
        int L, a, b;
        QRgb rgb;
    };
    const Colour colours[] = {
        {100, 0, 0, qRgb(255, 255, 255)}, {0, 0, 0, qRgb(0, 0, 0)},        {53, 80, 67, qRgb(254, 0, 0)},
        {65, -55, 43, qRgb(60, 180, 75)}, {32, 79, -108, qRgb(0, 0, 255)}, {50, 0, 0, qRgb(119, 119, 119)},
    };
    // A band of 8 columns for each colour, 20 rows: several strips and
    // tiles, the last of each cut short.
    const int band = 8, width = band * int(std::size(colours)), height = 20;
    const bool wide = GetParam().layout.bits == 16;
    QByteArray samples;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Colour& c = colours[x / band];
            if (wide) {
                const quint16 lab[3] = {quint16(c.L * 65535 / 100), quint16(qint16(c.a * 256)),
                                        quint16(qint16(c.b * 256))};
                samples.append(reinterpret_cast<const char*>(lab), sizeof lab);
            } else {
                samples += char(c.L * 255 / 100);
                samples += char(qint8(c.a));
                samples += char(qint8(c.b));
            }
        }
    }
    const QString source = dir.filePath("lab.tif");
    ASSERT_TRUE(PdfTestImages::writeLabTiff(source, width, height, samples, GetParam().layout));
    const QImage shown = pixels(placeOne(dir, source, "tiff"));
    const QImage magick = decodedByImageMagick(source, width, height);
    ASSERT_FALSE(magick.isNull()) << "ImageMagick's convert reads the file";
    for (int x = 0; x < width; x += 5) {
        for (int y : {0, height / 2, height - 1}) {
            const QRgb got = shown.pixel(x, y);
            EXPECT_LE(channelDistance(got, colours[x / band].rgb), 8)
                << "at " << x << "," << y << ": " << std::hex << got;
            EXPECT_LE(channelDistance(got, magick.pixel(x, y)), 8)
                << "at " << x << "," << y << ": " << std::hex << got << " ImageMagick " << magick.pixel(x, y);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, CieLabTiffTest,
                         ::testing::Values(LabCase{"EightBitStrips", {8, false, false}},
                                           LabCase{"EightBitPlanar", {8, true, false}},
                                           LabCase{"EightBitTiled", {8, false, true}},
                                           LabCase{"SixteenBitStrips", {16, false, false}},
                                           LabCase{"SixteenBitPlanarTiled", {16, true, true}}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

using PdfTestImages::noise;

// Bytes this process has read from files so far.
long long bytesRead()
{
    return procValue(QStringLiteral("/proc/self/io"), "rchar:");
}

struct ReadOnceCase {
    const char* name;
    std::function<bool(const QString&)> write;
    bool copiedAtLoad; // the load reads the data once to check it
};

void PrintTo(const ReadOnceCase& c, std::ostream* out)
{
    *out << c.name;
}

class PdfImageReadOnceTest : public ::testing::TestWithParam<ReadOnceCase>
{
};

} // namespace

// Fault guarded: the writer read a JPEG or JPEG 2000 file twice (trying to
// decode it, then as it is) and a copied PNG's rows were decoded and
// compressed again; the load read the last 64 KB of every JPEG besides its
// header; a copied PNG was read to check its rows and again to write them.
// The data is now read once: a JPEG's when the document is written (the
// load reads its header), a PNG's when it is loaded, checked and written
// from that one read.
TEST_P(PdfImageReadOnceTest, DataIsReadOnceWhenTheDocumentIsWritten)
{
    TempDir dir;
    const QString source = dir.filePath(QStringLiteral("image"));
    ASSERT_TRUE(GetParam().write(source));
    const long long size = QFileInfo(source).size();
    ASSERT_GT(size, 100000) << "large enough that a second read shows";
    ASSERT_GE(bytesRead(), 0) << "/proc/self/io is readable";

    const QString out = dir.filePath(QStringLiteral("out.pdf"));
    PdfPtr p = newPdf();
    ASSERT_EQ(beginDocument(p.get(), out), 1);
    const long long beforeLoad = bytesRead();
    const int image = PDF_load_image(p.get(), "auto", utf8(source).c_str(), 0, "");
    ASSERT_GE(image, 0);
    const long long loaded = bytesRead() - beforeLoad;
    PDF_begin_page(p.get(), 595, 842);
    PDF_fit_image(p.get(), image, 0, 0, " adjustpage ");
    PDF_close_image(p.get(), image);
    PDF_end_page(p.get());
    const long long beforeClose = bytesRead();
    PDF_close(p.get());
    const long long written = bytesRead() - beforeClose;

    // Reads go through a buffer of a few kilobytes: a little more than the
    // bytes asked for is read, never twice as much.
    const long long once = size + size / 4;
    EXPECT_LE(loaded, GetParam().copiedAtLoad ? once : 32 * 1024);
    EXPECT_LE(written, once);
    EXPECT_LE(loaded + written, once) << "read once in all";
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(out, &report)) << report.toStdString();
    EXPECT_EQ(PdfCheck::images(out).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, PdfImageReadOnceTest,
    ::testing::Values(
        ReadOnceCase{"Jpeg",
                     [](const QString& path) { return ImageFixtures::writeImage(path, noise(300, 300), "JPEG", 95); },
                     false},
        ReadOnceCase{"Jpeg2000",
                     [](const QString& path) { return PdfTestImages::writeJpeg2000(path, noise(300, 300)); }, false},
        ReadOnceCase{"Png", [](const QString& path) { return ImageFixtures::writeImage(path, noise(300, 300), "PNG"); },
                     true}),
    [](const auto& info) { return std::string(info.param.name); });
