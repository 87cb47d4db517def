/*
 * Checks the colour filters that turn a toolbar image into its disabled and hot forms, and the
 * colour conversion between RGB and hue, lightness and saturation. Images of one to three pixels
 * go through a bitmap's filter chain, and the pixels are read back afterwards. Two rules run
 * through the tests: the key colour and the alpha of a pixel survive filtering, and a chain that
 * fails leaves the image as it was.
 */
#include "controls/toolbars/CFilteredBitmap.h"

#include "controls/colour/CHslColor.h"
#include "controls/toolbars/CBitmapFilter.h"
#include "controls/toolbars/CGrayscaleFilter.h"
#include "controls/toolbars/CLightenFilter.h"

#include <gtest/gtest.h>

namespace {

const QRgb kKey = qRgb(255, 0, 255);

// Runs one colour through the disabled or hot look and returns the result. A second pixel in the
// key colour goes along, so each table row also checks that the key passes.
QRgb filtered(QRgb colour, bool disabled)
{
    CFilteredBitmap bitmap;
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, colour);
    image.setPixel(1, 0, kKey);
    bitmap.SetImage(image);
    const bool ok = disabled ? bitmap.MakeDisabledImage(kKey) : bitmap.MakeHotImage(kKey);
    EXPECT_TRUE(ok);
    EXPECT_EQ(bitmap.Image().pixel(1, 0), kKey) << "the key colour must pass unchanged";
    return bitmap.Image().pixel(0, 0);
}

struct FilterCase {
    const char* name;
    QRgb input;
    int grey;
    QRgb disabled;
    QRgb hot;
};

class ColourFilterTable : public ::testing::TestWithParam<FilterCase>
{
};

TEST_P(ColourFilterTable, GreyDisabledAndHotValues)
{
    const FilterCase& c = GetParam();
    EXPECT_EQ(CGrayscaleFilter::GreyOf(c.input), c.grey);
    EXPECT_EQ(filtered(c.input, true), c.disabled);
    EXPECT_EQ(filtered(c.input, false), c.hot);
}

// Grey is (3 * red + 6 * green + blue) / 10, cut to a whole number: red gives 765 / 10 = 76. The
// disabled value adds 60 to the grey, up to 255. The hot values match a lightness raised by 0.08:
// black becomes 0.08 * 255 = 20.4, cut to 20.
INSTANTIATE_TEST_SUITE_P(
    Table, ColourFilterTable,
    ::testing::Values(FilterCase{"Black", qRgb(0, 0, 0), 0, qRgb(60, 60, 60), qRgb(20, 20, 20)},
                      FilterCase{"MidGrey", qRgb(128, 128, 128), 128, qRgb(188, 188, 188), qRgb(148, 148, 148)},
                      FilterCase{"White", qRgb(255, 255, 255), 255, qRgb(255, 255, 255), qRgb(255, 255, 255)},
                      FilterCase{"Red", qRgb(255, 0, 0), 76, qRgb(136, 136, 136), qRgb(255, 40, 40)},
                      FilterCase{"Blue", qRgb(0, 0, 255), 25, qRgb(85, 85, 85), qRgb(40, 40, 255)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CFilteredBitmap, KeyColourAndAlphaSurviveEveryLook)
{
    QImage strip(3, 1, QImage::Format_ARGB32);
    strip.setPixel(0, 0, kKey);
    strip.setPixel(1, 0, qRgba(0, 0, 0, 128));
    strip.setPixel(2, 0, qRgba(10, 200, 30, 0));
    for (bool disabled : {false, true}) {
        CFilteredBitmap bitmap;
        bitmap.SetImage(strip);
        ASSERT_TRUE(disabled ? bitmap.MakeDisabledImage(kKey) : bitmap.MakeHotImage(kKey));
        EXPECT_EQ(bitmap.Image().pixel(0, 0), kKey);
        EXPECT_EQ(qAlpha(bitmap.Image().pixel(1, 0)), 128);
        EXPECT_EQ(qAlpha(bitmap.Image().pixel(2, 0)), 0);
    }
}

TEST(CFilteredBitmap, ChainEdgesAndFailures)
{
    CFilteredBitmap empty;
    CGrayscaleFilter grey;
    EXPECT_FALSE(empty.ApplyFilters({&grey})) << "no image, nothing to filter";

    CFilteredBitmap bitmap;
    QImage image(1, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgb(1, 2, 3));
    bitmap.SetImage(image);
    EXPECT_TRUE(bitmap.ApplyFilters({}));
    EXPECT_EQ(bitmap.Image().pixel(0, 0), qRgb(1, 2, 3));

    struct FailingFilter : CBitmapFilter {
        bool Apply(const QRgb*, int, int, QRgb*, int, int) override { return false; }
    } failing;
    // The failing filter stands second, so grey has already run by then; its result must not reach
    // the image.
    EXPECT_FALSE(bitmap.ApplyFilters({&grey, &failing}));
    EXPECT_EQ(bitmap.Image().pixel(0, 0), qRgb(1, 2, 3)) << "a failed chain keeps the old image";

    EXPECT_TRUE(bitmap.MakeGrayscaleImage());
    EXPECT_EQ(bitmap.Image().pixel(0, 0), qRgb(1, 1, 1)); // (3 + 12 + 3) / 10
}

TEST(CLightenFilter, StopsAtTheLimits)
{
    EXPECT_EQ(CLightenFilter(0.08f).Lighten(qRgb(255, 255, 255)), qRgb(255, 255, 255));
    // The amount is added to the lightness, which stops at 1 and 0: 250 is about 0.98, and 0.5
    // more would pass 1.
    EXPECT_EQ(CLightenFilter(0.5f).Lighten(qRgb(250, 250, 250)), qRgb(255, 255, 255));
    EXPECT_EQ(CLightenFilter(-0.5f).Lighten(qRgb(5, 5, 5)), qRgb(0, 0, 0));
    EXPECT_EQ(CLightenFilter(-0.1f).Lighten(qRgb(0, 0, 0)), qRgb(0, 0, 0));
}

TEST(CHslColor, ConvertsBothWays)
{
    CHslColor red(qRgb(255, 0, 0));
    EXPECT_FLOAT_EQ(red.GetLightness(), 0.5f);
    EXPECT_FLOAT_EQ(red.GetSaturation(), 1.0f);
    // Pure red reports its hue as 360, not 0.
    EXPECT_FLOAT_EQ(red.GetHue(), 360.0f);

    CHslColor green(qRgb(0, 255, 0));
    EXPECT_FLOAT_EQ(green.GetHue(), 120.0f);

    CHslColor colour;
    colour.SetHLS(240.0f, 0.5f, 1.0f);
    EXPECT_EQ(colour.GetRGB(), qRgb(0, 0, 255));
    // Blue with full red is magenta at lightness 0.5. Taking away its saturation leaves grey at
    // 0.5 * 255 = 127.5, cut to 127.
    colour.SetRed(255);
    EXPECT_EQ(colour.GetRGB(), qRgb(255, 0, 255));
    colour.SetSaturation(0.0f);
    EXPECT_EQ(colour.GetRGB(), qRgb(127, 127, 127));
}

} // namespace
