/*
 * Makes the sample images, TIFFs and PDFs that tests use as input. Pictures and pages carry
 * off-centre marks and differing colours, so that a turned, mirrored or swapped result can be told
 * from the right one. writeTiff() and writePdf() write one page for each list entry, variedPdf()
 * hands hand-written objects to HostileFiles::pdf(), and encryptPdf() leaves the work to the qpdf
 * program, which must be installed.
 */
#include "ImageFixtures.h"

#include "HostileFiles.h"
#include "PdfCheck.h"

#include <QFont>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <tiffio.h>

namespace ImageFixtures {

QImage pattern(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Four vertical bands, shifted by the seed, of which three fix one colour channel
            // each. At width 100 and seed 1, x = 30 gives 30 * 4 / 100 + 1 = 2, so blue is 230
            // there; with seed 0 it is band 1 and green is 200.
            const int band = (x * 4 / std::max(1, width) + seed) % 4;
            const int r = band == 0 ? 220 : (x * 255 / std::max(1, width));
            const int g = band == 1 ? 200 : (y * 255 / std::max(1, height));
            const int b = band == 2 ? 230 : ((x + y + seed * 37) % 256);
            line[x] = qRgb(r, g, b);
        }
    }
    QPainter painter(&image);
    // The black block marks the top left corner, and the line runs from the bottom left to the top
    // right, so the picture has no symmetry.
    painter.fillRect(0, 0, std::max(2, width / 8), std::max(2, height / 8), Qt::black);
    painter.setPen(QPen(Qt::white, std::max(1, width / 50)));
    painter.drawLine(0, height - 1, width - 1, 0);
    return image;
}

bool writeImage(const QString& path, const QImage& image, const char* format, int quality)
{
    QImageWriter writer(path, format);
    writer.setQuality(quality);
    return writer.write(image);
}

bool writeTiff(const QString& path, const QList<QImage>& pages, int compression, int dpi)
{
    TIFF* tif = TIFFOpen(path.toUtf8().constData(), "w");
    if (!tif)
        return false;
    bool ok = true;
    for (const QImage& source : pages) {
        // Three packed bytes a pixel, matching the three 8-bit samples declared below. Rows are
        // passed one by one because QImage pads each to a multiple of four bytes.
        const QImage page = source.convertToFormat(QImage::Format_RGB888);
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(page.width()));
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(page.height()));
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(compression));
        if (compression == COMPRESSION_JPEG) {
            // The file stores YCbCr, but the colour mode makes libtiff accept RGB rows and convert
            // them itself; without it the rows would be taken as YCbCr already.
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
            TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
            TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 90);
        } else {
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        }
        // A multiple of 16, the height of a JPEG block row with halved colour resolution: a
        // default of 27 becomes 32, and one of 5 becomes 16. It has to follow the fields above,
        // from which libtiff works out its default.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0) / 16 * 16 + 16);
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(dpi));
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(dpi));
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tif, TIFFTAG_SUBFILETYPE, pages.size() > 1 ? FILETYPE_PAGE : 0);
        for (int y = 0; y < page.height() && ok; ++y) {
            ok = TIFFWriteScanline(tif, const_cast<uchar*>(page.constScanLine(y)), uint32_t(y), 0) >= 0;
        }
        // Closes this page's directory, so the fields set in the next round describe a new page.
        // After a failure no more rows or directories are written, but the file is still closed
        // below.
        ok = ok && TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
    return ok;
}

bool writePdf(const QString& path, const QList<QSizeF>& pageSizes, const QString& label)
{
    if (pageSizes.isEmpty())
        return false;
    QPdfWriter writer(path);
    // At 72 dots an inch one painter unit is one point, so the page sizes serve as drawing
    // coordinates unchanged.
    writer.setResolution(72);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // Set before the painter starts, because starting it opens the first page; later pages need
    // their size set before newPage().
    writer.setPageSize(QPageSize(pageSizes.first(), QPageSize::Point));
    QPainter painter(&writer);
    if (!painter.isActive())
        return false;
    for (int i = 0; i < pageSizes.size(); ++i) {
        if (i > 0) {
            writer.setPageSize(QPageSize(pageSizes[i], QPageSize::Point));
            writer.newPage();
        }
        const QRectF area(QPointF(0, 0), pageSizes[i]);
        // The hue moves 67 degrees a page, so neighbours differ clearly: 0, 67, 134 and so on,
        // wrapping at 360.
        painter.fillRect(area, QColor::fromHsv((i * 67) % 360, 90, 240));
        painter.fillRect(QRectF(0, 0, area.width() / 4, area.height() / 4), Qt::black);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(int(area.height() / 10));
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(area, Qt::AlignCenter, QStringLiteral("%1 %2").arg(label).arg(i + 1));
    }
    return painter.end();
}

QByteArray variedPdf()
{
    using HostileFiles::stream;
    // A black bar along the bottom and a red square near the top left, PDF coordinates starting at
    // the bottom left, show which way up a page came out.
    const std::string upright = "0 0 0 rg 0 0 300 40 re f 1 0 0 rg 20 300 80 80 re f";
    const std::string drawing = upright + " q 120 0 0 90 150 150 cm /Im Do Q BT /F 24 Tf 40 100 Td (Copied) Tj ET";
    // A 4 x 4 picture in four colours.
    std::string pixels;
    // Diagonally opposite quarters share a colour: the top left and bottom right are 2060c0, the
    // other two f0c020. Six hex digits a pixel make 96 in all, the 48 bytes a 4 x 4 RGB image
    // needs.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            pixels += (x < 2) == (y < 2) ? "2060c0" : "f0c020";
    // References count from 1 in list order: 3 to 6 are the pages, 7 the shared resources, 8 to 10
    // the contents, 11 the stamp, 12 its pages' image, 13 the font and 14 the stamp's appearance.
    // Inserting an object means renumbering. Page 3 inherits its box and resources from object 2
    // and splits its contents over two streams; the others vary rotation, crop box and origin.
    return HostileFiles::pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 4 /MediaBox [0 0 300 400] /Resources 7 0 R >>",
        "<< /Type /Page /Parent 2 0 R /Contents [8 0 R 9 0 R] >>",
        "<< /Type /Page /Parent 2 0 R /Rotate 90 /CropBox [20 30 280 370] /Resources 7 0 R /Contents 10 0 R >>",
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): the page's object on two lines
        "<< /Type /Page /Parent 2 0 R /MediaBox [-50 20 350 420] /CropBox [-30 40 290 390] /Resources 7 0 R"
        " /Contents 10 0 R >>",
        "<< /Type /Page /Parent 2 0 R /Rotate -90 /Annots [11 0 R] /Resources 7 0 R /Contents 10 0 R >>",
        "<< /XObject << /Im 12 0 R >> /Font << /F 13 0 R >> >>",
        stream("", "q 0 0 1 rg 0 360 300 40 re f Q"),
        stream("", QByteArray::fromStdString(drawing)),
        stream("", QByteArray::fromStdString(drawing)),
        "<< /Type /Annot /Subtype /Stamp /F 4 /Rect [180 250 260 330] /AP << /N 14 0 R >> >>",
        stream("/Type /XObject /Subtype /Image /Width 4 /Height 4 /ColorSpace /DeviceRGB /BitsPerComponent 8"
               " /Filter /ASCIIHexDecode",
               QByteArray::fromStdString(pixels + ">")),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        stream("/Type /XObject /Subtype /Form /BBox [0 0 50 50]", "0 0.6 0 rg 0 0 50 50 re f"),
    });
}

bool encryptPdf(const QString& input, const QString& output, const QString& userPassword, const QString& ownerPassword,
                int keyBits, bool aes, const QStringList& restrictions)
{
    QStringList args{QStringLiteral("--allow-weak-crypto"), QStringLiteral("--encrypt"), userPassword, ownerPassword,
                     QString::number(keyBits)};
    // Only 128-bit keys leave a choice of cipher; for other lengths `aes` is ignored.
    if (keyBits == 128)
        args << (aes ? QStringLiteral("--use-aes=y") : QStringLiteral("--use-aes=n"));
    // The restrictions belong to the encryption options, which the lone "--" ends; the file names
    // must come after it.
    args << restrictions << QStringLiteral("--") << input << output;
    return PdfCheck::run(QStringLiteral("qpdf"), args).ok();
}

} // namespace ImageFixtures
