/*
 * Checks how a tool bar turns an image strip into separate normal, disabled and hot images. Strips
 * come either from a number, which leads to SVG drawings that can be redrawn at another size, or
 * from a plain QImage cut into squares with one colour made transparent. The tests load a strip,
 * in some cases change the size afterwards, and look at counts, sizes and single pixels.
 */
#include "controls/toolbars/CTrueColorToolBar.h"

#include <QSvgRenderer>

#include <gtest/gtest.h>

namespace {

bool hasVisiblePixels(const QPixmap& pixmap)
{
    // The conversion gives a known format with an alpha channel. A null pixmap becomes an image
    // without rows, so the result is false for it too.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

TEST(CTrueColorToolBar, EveryToolbarStripHasItsDrawnImages)
{
    // Pairs of strip number and image count; the count has to be raised when a strip gets another
    // image.
    const QList<QPair<int, int>> strips{{1026, 5}, {1004, 10}, {1056, 1}};
    for (const auto& [id, count] : strips) {
        CTrueColorToolBar bar;
        bar.LoadTrueColorImages(id, qRgb(255, 0, 255));
        // ASSERT guards the indexing in the loop below, which would run past the list if images
        // were missing.
        ASSERT_EQ(bar.ImageCount(), count) << id;
        ASSERT_EQ(bar.DisabledImages().size(), count);
        ASSERT_EQ(bar.HotImages().size(), count);
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(bar.NormalImages()[i].size(), QSize(16, 16));
            EXPECT_TRUE(hasVisiblePixels(bar.NormalImages()[i])) << id << " image " << i;
        }
    }
    // An unknown number gives an empty list, not an error.
    EXPECT_TRUE(CTrueColorToolBar::StripImages(4711).isEmpty());
    for (const char* name : {"customize", "chevron"})
        EXPECT_TRUE(QSvgRenderer(QStringLiteral(":/toolbars/%1.svg").arg(QLatin1String(name))).isValid()) << name;
}

TEST(CTrueColorToolBar, MaskColourIsTransparentInAllThreeLooks)
{
    // 32 by 16 pixels make two images of 16 by 16. The format has no alpha, so transparency can
    // come only from the mask colour.
    QImage strip(32, 16, QImage::Format_RGB32);
    strip.fill(qRgb(255, 0, 255));
    strip.setPixel(3, 3, qRgb(0, 0, 0));
    // Column 20 of the strip is column 20 - 16 = 4 of the second image, where the hot look is read
    // below.
    strip.setPixel(20, 3, qRgb(128, 128, 128));
    CTrueColorToolBar bar;
    bar.LoadTrueColorImages(strip, qRgb(255, 0, 255));
    ASSERT_EQ(bar.ImageCount(), 2);
    for (const QList<QPixmap>* look : {&bar.NormalImages(), &bar.DisabledImages(), &bar.HotImages()}) {
        const QImage first = look->at(0).toImage();
        EXPECT_EQ(qAlpha(first.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(first.pixel(3, 3)), 255);
    }
    // Black turns into grey 60 when disabled. The hot look is lighter by 20 per channel: 0 becomes
    // 20 and 128 becomes 148.
    EXPECT_EQ(bar.DisabledImages()[0].toImage().pixel(3, 3), qRgb(60, 60, 60));
    EXPECT_EQ(bar.HotImages()[1].toImage().pixel(4, 3), qRgb(148, 148, 148));

    // The icon carries the looks as modes: Disabled gives the disabled image and Active the hot
    // one.
    const QIcon icon = bar.ImageIcon(0);
    EXPECT_EQ(icon.pixmap(16, QIcon::Disabled).toImage().pixel(3, 3), qRgb(60, 60, 60));
    EXPECT_EQ(icon.pixmap(16, QIcon::Active).toImage().pixel(3, 3), qRgb(20, 20, 20));
    // Valid indexes are 0 and 1, and one past the end gives a null icon.
    EXPECT_TRUE(bar.ImageIcon(2).isNull());
}

TEST(CTrueColorToolBar, LargeImagesAreDrawnAgainFromTheirSource)
{
    CTrueColorToolBar bar;
    bar.LoadTrueColorImages(1056, qRgb(255, 0, 255));
    bar.SetImageSize(24);
    ASSERT_EQ(bar.ImageCount(), 1);
    EXPECT_EQ(bar.NormalImages()[0].size(), QSize(24, 24));
    EXPECT_EQ(bar.iconSize(), QSize(24, 24));
    // 24 logical pixels at a ratio of 2.0 are 48 real ones.
    EXPECT_EQ(bar.ImageIcon(0).pixmap(QSize(24, 24), 2.0).size(), QSize(48, 48)) << "sharp on a double-density screen";
}

// Guards against a size change bringing back SVG images a plain strip replaced.
TEST(CTrueColorToolBar, PlainStripReplacesSvgImagesForGood)
{
    CTrueColorToolBar bar;
    bar.LoadTrueColorImages(1056, qRgb(255, 0, 255));
    QImage strip(32, 16, QImage::Format_RGB32);
    // One even colour, so the pixel read at the end is blue whether or not the strip was scaled.
    strip.fill(qRgb(0, 0, 255));
    bar.LoadTrueColorImages(strip, qRgb(255, 0, 255));
    // A size change redraws from the remembered source, so loading the plain strip must have
    // dropped the SVG source first.
    bar.SetImageSize(24);
    ASSERT_EQ(bar.ImageCount(), 2) << "the strip's two images, not the one SVG image";
    EXPECT_EQ(bar.NormalImages()[0].toImage().pixel(3, 3), qRgb(0, 0, 255));
}

} // namespace
