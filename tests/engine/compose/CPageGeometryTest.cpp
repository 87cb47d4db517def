/*
 * Checks the page geometry of a job: page size and margins in points, the option text that places
 * an image, the crop box and the origin of a cell when several images share a page. Tests of the
 * fit text and the cells load a snapshot through CJobSettingsDefaults and CJobSettingsLoader
 * first, because the loader fills in ImageFitOptionList and the cell size. The others call
 * CPageGeometry directly with hand-set values. Option texts are compared character by character,
 * including their double spaces.
 */
#include "engine/compose/CPageGeometry.h"
#include "engine/compose/CJobSettingsLoader.h"
#include "engine/settings/CJobSettingsDefaults.h"
#include "engine/settings/PDFBuildSettings.h"
#include "engine/settings/PDFSettingsSnapshot.h"

#include <QLocale>

#include <clocale>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

// The defaults have to run before the loader, since they would otherwise overwrite the snapshot's
// choices. The returned struct is finished, with its fit text and cell size already worked out.
std::unique_ptr<PDFBuildSettings> loaded(const PDFSettingsSnapshot& snapshot)
{
    auto s = std::make_unique<PDFBuildSettings>();
    CJobSettingsDefaults::SetDefaultBuildSettings(*s);
    CJobSettingsLoader::LoadBuildSettings(*s, snapshot);
    return s;
}

struct FitCase {
    // Used as the suffix of the test's name, so it has to be unique among the cases and made of
    // letters, digits or underscores.
    const char* name;
    // Changes the A4 snapshot before it is loaded; a plain function or a lambda will do.
    std::function<void(PDFSettingsSnapshot&)> setup;
    const char* expected;
};

class FitOptionListTable : public ::testing::TestWithParam<FitCase>
{
};

TEST_P(FitOptionListTable, IsComposedExactly)
{
    // The cases start from A4 in millimetres.
    PDFSettingsSnapshot snapshot;
    snapshot.PageOptions.PageSizeStandard_ComboIndex = 5;
    snapshot.PageOptions.PageSizeUnits_ComboIndex = 0;
    GetParam().setup(snapshot);
    EXPECT_EQ(loaded(snapshot)->ImageFitOptionList.str(), GetParam().expected);
}

// 10 mm is 10 * 72 / 25.4 = 28.35 points. Taken off both sides of A4, it leaves a box of 595 -
// 56.7 = 538.3 by 842 - 56.7 = 785.3.
void a4With10mmMargins(PDFSettingsSnapshot& s)
{
    s.PageOptions.PageSizeStandard_ComboIndex = 5;
    s.PageOptions.PageSizeUnits_ComboIndex = 0;
    s.PageOptions.PageSizeMarginTop = s.PageOptions.PageSizeMarginLeft = 10;
    s.PageOptions.PageSizeMarginBottom = s.PageOptions.PageSizeMarginRight = 10;
}

// Position 0 means that the page adjusts to the image, so the fit text starts with adjustpage and
// has no box or position.
void autoSize(PDFSettingsSnapshot& s)
{
    s.PageOptions.PageSizeStandard_ComboIndex = 0;
}

INSTANTIATE_TEST_SUITE_P(Cases, FitOptionListTable,
                         ::testing::Values(FitCase{"A4Margins10mmMeet", a4With10mmMargins,
                                                   "boxsize {538.3 785.3} position {50 50}  fitmethod meet "},
                                           FitCase{"A4Entire",
                                                   [](PDFSettingsSnapshot& s) {
                                                       a4With10mmMargins(s);
                                                       // With ImageFitIntoPDFPageOptions left alone, this
                                                       // choice selects the method: entire for 1, slice for
                                                       // 2, and meet when it is not set.
                                                       s.ImageLayout.ImageFitIntoPDFPage_ScalingAuto_ComboIndex = 1;
                                                   },
                                                   "boxsize {538.3 785.3} position {50 50}  fitmethod entire "},
                                           FitCase{"A4SliceTopLeft",
                                                   [](PDFSettingsSnapshot& s) {
                                                       s.ImageLayout.ImageFitIntoPDFPage_ScalingAuto_ComboIndex = 2;
                                                       // Horizontal 0 is the left edge and gives 0, but
                                                       // vertical 0 is the top and gives 100, because the
                                                       // vertical position is measured from the bottom. The
                                                       // next case has both choices at 2 and gets 100 and
                                                       // 0.
                                                       s.ImageLayout.ImagePositionHorizontal_ComboIndex = 0;
                                                       s.ImageLayout.ImagePositionVertical_ComboIndex = 0;
                                                   },
                                                   "boxsize {595.0 842.0} position {0 100}  fitmethod slice "},
                                           FitCase{"NofitBottomRight",
                                                   [](PDFSettingsSnapshot& s) {
                                                       s.ImageLayout.ImageFitIntoPDFPageOptions = 1;
                                                       s.ImageLayout.ImagePositionHorizontal_ComboIndex = 2;
                                                       s.ImageLayout.ImagePositionVertical_ComboIndex = 2;
                                                   },
                                                   "boxsize {595.0 842.0} position {100 0}  fitmethod nofit "},
                                           FitCase{"Clip",
                                                   [](PDFSettingsSnapshot& s) {
                                                       // Mode 1 places the image without scaling, and the
                                                       // second choice then picks between nofit and clip.
                                                       s.ImageLayout.ImageFitIntoPDFPageOptions = 1;
                                                       s.ImageLayout.ImageFitIntoPDFPage_WithoutScaling_ComboIndex = 1;
                                                   },
                                                   "boxsize {595.0 842.0} position {50 50}  fitmethod clip "},
                                           FitCase{"ScaleCustomDpi",
                                                   [](PDFSettingsSnapshot& s) {
                                                       s.ImageLayout.ImageFitIntoPDFPageOptions = 2;
                                                       // Position 14 is the custom entry and takes its
                                                       // number from the field below, here 300. Position
                                                       // 13, used in the next case, has a fixed value of
                                                       // 2540.
                                                       s.ImageLayout.ImageFitIntoPDFPage_DPISettings_ComboIndex = 14;
                                                       s.ImageLayout.ImageFitIntoPDFPage_DPISettings_Custom = 300;
                                                   },
                                                   "boxsize {595.0 842.0} position {50 50}  scale 1.00 dpi 300 "},
                                           FitCase{"ScaleDpiChoice",
                                                   [](PDFSettingsSnapshot& s) {
                                                       s.ImageLayout.ImageFitIntoPDFPageOptions = 2;
                                                       // The factor is a percentage, so 75 is written as
                                                       // 0.75 with two decimals.
                                                       s.ImageLayout.ImageFitIntoPDFPage_ScalingFactors = 75;
                                                       s.ImageLayout.ImageFitIntoPDFPage_DPISettings_ComboIndex = 13;
                                                   },
                                                   "boxsize {595.0 842.0} position {50 50}  scale 0.75 dpi 2540 "},
                                           FitCase{"AutoSize", autoSize, " adjustpage "},
                                           FitCase{"AutoSizeScaled",
                                                   [](PDFSettingsSnapshot& s) {
                                                       autoSize(s);
                                                       s.ImageLayout.ImageFitIntoPDFPageOptions = 2;
                                                       // An automatic page still accepts a scale, which
                                                       // follows adjustpage directly. With no resolution
                                                       // chosen, dpi is written as 0.
                                                       s.ImageLayout.ImageFitIntoPDFPage_ScalingFactors = 150;
                                                   },
                                                   " adjustpage  scale 1.50 dpi 0 "},
                                           FitCase{"AllToOneFourPerPageIsBoxedToTheCell",
                                                   [](PDFSettingsSnapshot& s) {
                                                       // BuildMode 1 puts several images on a page, and
                                                       // position 3 means four of them. The box is then the
                                                       // cell, about half of the 612 by 792 page each way,
                                                       // and not the page itself.
                                                       s.General.BuildMode = 1;
                                                       s.PageOptions.PageSizeStandard_ComboIndex = 9; // Letter
                                                       s.PageOptions.ImagesPerPageImages_ComboIndex = 3;
                                                   },
                                                   "boxsize {299.9 388.1} position {50 50}  fitmethod meet "},
                                           FitCase{"AllToOneAutoSizeHasNoBox",
                                                   [](PDFSettingsSnapshot& s) {
                                                       // Four images a page make no difference here,
                                                       // because an automatic page has no fixed size to
                                                       // divide into boxes.
                                                       autoSize(s);
                                                       s.General.BuildMode = 1;
                                                       s.PageOptions.ImagesPerPageImages_ComboIndex = 3;
                                                   },
                                                   " adjustpage "},
                                           FitCase{"CustomMillimetres",
                                                   [](PDFSettingsSnapshot& s) {
                                                       // Switches from the standard list to the custom
                                                       // size. 210 by 297 mm converts to 595.3 by 841.9,
                                                       // slightly off the whole numbers 595 by 842 of the
                                                       // standard A4 entry.
                                                       s.PageOptions.PageSizeOptions = 1;
                                                       s.PageOptions.PageSizeCustomWidth = 210;
                                                       s.PageOptions.PageSizeCustomHeight = 297;
                                                   },
                                                   "boxsize {595.3 841.9} position {50 50}  fitmethod meet "}),
                         [](const auto& info) { return std::string(info.param.name); });

// German writes a decimal comma, and 538,3 or 1,50 would not be valid numbers in an option list.
// Both the Qt default locale and the C locale are switched, since number formatting may go through
// either.
TEST(CPageGeometryTest, OptionListNumbersIgnoreTheLocale)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    PDFSettingsSnapshot snapshot;
    a4With10mmMargins(snapshot);
    snapshot.ImageLayout.ImageFitIntoPDFPageOptions = 2;
    snapshot.ImageLayout.ImageFitIntoPDFPage_ScalingFactors = 150;
    // The text is composed and copied while the German locales are in force. They are put back
    // before the check, so that later tests run with the usual ones.
    const std::string options = loaded(snapshot)->ImageFitOptionList.str();
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(saved);
    EXPECT_EQ(options, "boxsize {538.3 785.3} position {50 50}  scale 1.50 dpi 0 ");
}

struct OrientCase {
    int rotateAll;
    int degreeChoice;
    const char* rotationText;
    const char* expected;
};

class OrientationTable : public ::testing::TestWithParam<OrientCase>
{
};

// The settings are used without the loader, as only the two rotation fields and the image's own
// rotation text matter here.
TEST_P(OrientationTable, AppendsTheQuarterTurn)
{
    PDFBuildSettings s;
    s.ImageLayout.ImageRotationOptions = GetParam().rotateAll;
    s.ImageLayout.RotationDegreeForAllImage_ComboIndex = GetParam().degreeChoice;
    EXPECT_EQ(CPageGeometry::GetOrientateOption(s, QString::fromLatin1(GetParam().rotationText)).toStdString(),
              GetParam().expected);
}

// With rotateAll at 1 the degree choice decides and the text is ignored, so the first row stays
// empty despite its 90. With 0 it is the other way round, and the fifth row stays empty despite
// its choice of 2. No turn adds no text at all.
INSTANTIATE_TEST_SUITE_P(Cases, OrientationTable,
                         ::testing::Values(OrientCase{1, 0, "90", ""}, OrientCase{1, 1, "0", " orientate west "},
                                           OrientCase{1, 2, "0", " orientate south "},
                                           OrientCase{1, 3, "0", " orientate east "}, OrientCase{0, 2, "0", ""},
                                           OrientCase{0, 0, "90", " orientate west "},
                                           OrientCase{0, 0, "180", " orientate south "},
                                           OrientCase{0, 0, "270", " orientate east "}));

// Both parts keep their own outer spaces, which leaves two between them.
TEST(CPageGeometryTest, PlacementOptionsAreFitListThenOrientation)
{
    PDFBuildSettings s;
    s.ImageFitOptionList = " adjustpage ";
    s.ImageLayout.ImageRotationOptions = 0;
    EXPECT_EQ(CPageGeometry::ComposePlacementOptions(s, QStringLiteral("180")), " adjustpage  orientate south ");
}

struct SizeCase {
    int index;
    float width;
    float height;
};

class StandardSizeTable : public ::testing::TestWithParam<SizeCase>
{
};

TEST_P(StandardSizeTable, GivesPoints)
{
    PageOptionsValues options;
    options.PageSizeStandard_ComboIndex = GetParam().index;
    options.PageSizeUnits_ComboIndex = 2; // the unit does not touch standard sizes
    float w = 0;
    float h = 0;
    CPageGeometry::GetPageSize(options, w, h);
    EXPECT_EQ(w, GetParam().width);
    EXPECT_EQ(h, GetParam().height);
}

// Position 0, the automatic size, still gives the numbers of A4, and so do 17 and -1. Position 11
// is wider than it is high, so width is not always the shorter side.
INSTANTIATE_TEST_SUITE_P(Sizes, StandardSizeTable,
                         ::testing::Values(SizeCase{0, 595, 842}, SizeCase{1, 2380, 3368}, SizeCase{4, 842, 1190},
                                           SizeCase{5, 595, 842}, SizeCase{8, 501, 709}, SizeCase{9, 612, 792},
                                           SizeCase{10, 612, 1008}, SizeCase{11, 1224, 792}, SizeCase{14, 521, 755},
                                           SizeCase{16, 683, 296}, SizeCase{17, 595, 842}, SizeCase{-1, 595, 842}));

struct UnitCase {
    int unit;
    float value;
    double points;
};

class UnitTable : public ::testing::TestWithParam<UnitCase>
{
};

// One value goes into all six fields, which shows that page size and margins share the same
// conversion. The small tolerance covers float rounding.
TEST_P(UnitTable, ConvertsCustomSizeAndMargins)
{
    PageOptionsValues options;
    options.PageSizeOptions = 1;
    options.PageSizeUnits_ComboIndex = GetParam().unit;
    options.PageSizeCustomWidth = options.PageSizeCustomHeight = GetParam().value;
    options.PageSizeMarginTop = options.PageSizeMarginLeft = GetParam().value;
    options.PageSizeMarginRight = options.PageSizeMarginBottom = GetParam().value;
    float w = 0, h = 0, top = 0, left = 0, right = 0, bottom = 0;
    CPageGeometry::GetPageSize(options, w, h);
    CPageGeometry::LoadPageMargins(options, top, left, right, bottom);
    for (float v : {w, h, top, left, right, bottom})
        EXPECT_NEAR(v, GetParam().points, 1e-3);
}

// Unit 0 is millimetres at 72 / 25.4 points each, unit 1 is points and stays unchanged, and unit 2
// is inches, so 8.5 * 72 gives 612.
INSTANTIATE_TEST_SUITE_P(Units, UnitTable,
                         ::testing::Values(UnitCase{0, 10, 28.346457}, UnitCase{0, 210, 595.275597},
                                           UnitCase{1, 100, 100}, UnitCase{2, 8.5f, 612}, UnitCase{2, 1, 72}));

TEST(CPageGeometryTest, CropBoxOnlyWithAFixedPageSize)
{
    float llx = -1, lly = -1, urx = -1, ury = -1;
    // The margins go in as top, left, right, bottom, the order LoadPageMargins uses. The preset -1
    // shows whether the call writes to its outputs.
    CPageGeometry::ApplyCropBox(10, 20, 30, 40, 595, 842, 0, 0, llx, lly, urx, ury);
    EXPECT_EQ(llx, -1); // "Auto Size": left as they were
    CPageGeometry::ApplyCropBox(10, 20, 30, 40, 595, 842, 0, 5, llx, lly, urx, ury);
    // The box is given by its lower left and upper right corners: left 20, bottom 40, right 595 -
    // 30 = 565 and top 842 - 10 = 832.
    EXPECT_EQ(llx, 20);
    EXPECT_EQ(lly, 40);
    EXPECT_EQ(urx, 565);
    EXPECT_EQ(ury, 832);
}

TEST(CPageGeometryTest, CellOriginStartsAtTheMarginsWithAFixedSize)
{
    PDFSettingsSnapshot snapshot;
    a4With10mmMargins(snapshot);
    snapshot.General.BuildMode = 1;
    snapshot.PageOptions.ImagesPerPageImages_ComboIndex = 3;
    const auto s = loaded(snapshot);
    double x = -1, y = -1;
    // Cells count from 0, row by row from the top left, while the origin is measured from the
    // bottom left of the page. Cell 2 of four therefore sits right at the left and bottom margins.
    CPageGeometry::GetCellOrigin(x, y, 2, *s); // order 0: cell 2 is bottom left
    EXPECT_NEAR(x, 28.346457, 1e-4);
    EXPECT_NEAR(y, 28.346457, 1e-4);
    // Cell 1 lies one cell to the right and one up, past a gap of 11 points across and 16 points
    // upwards.
    CPageGeometry::GetCellOrigin(x, y, 1, *s); // top right
    EXPECT_NEAR(x, 28.346457 + s->CellWidth + 11, 1e-3);
    EXPECT_NEAR(y, 28.346457 + s->CellHeight + 16, 1e-3);

    snapshot.PageOptions.PageSizeStandard_ComboIndex = 0;
    // The 10 mm margins are still set, but an automatic page ignores them, and even cell 1 starts
    // at 0, 0. The temporary settings live until this call has returned.
    CPageGeometry::GetCellOrigin(x, y, 1, *loaded(snapshot));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

} // namespace
