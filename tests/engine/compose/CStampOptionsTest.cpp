/*
 * Checks the option strings that place header, footer and watermark stamps, and the geometry that
 * gives a watermark its box and corner. The tests start from the same A4 record, change a few
 * fields and compare either the exact string, spaces included, or coordinates within 0.01. That
 * record is both input and output: composing a box leaves the stamp page size in it, and the
 * geometry leaves the watermark area in it. The geometry tests that compute a position skip the
 * composing step, so they fill in the stamp page size themselves.
 */
#include "engine/compose/CStampOptions.h"

#include "engine/compose/CWatermarkGeometry.h"
#include "engine/settings/PDFBuildSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// An A4 page without margins, one image per page, "One to One".
std::unique_ptr<PDFBuildSettings> a4()
{
    // Fields not set here keep their defaults, and some expectations rest on that, such as the
    // centred watermark position code 4 further down.
    auto s = std::make_unique<PDFBuildSettings>();
    s->PageOptions.PageSizeOptions = 0;
    // A nonzero index gives a fixed page size from which boxes are computed; the auto-size test
    // sets it to 0 and then gets no box at all.
    s->PageOptions.PageSizeStandard_ComboIndex = 5;
    s->PageWidth = 595;
    s->PageHeight = 842;
    s->CellWidth = 595;
    s->CellHeight = 842;
    s->ImagesPerPage = 1;
    return s;
}

TEST(StampOptionsTest, PageModeBoxesComeFromThePageSize)
{
    auto s = a4();
    // The text box is 98% of the width by 4.5% of the height: 595 * 0.98 = 583.1 and 842 * 0.045 =
    // 37.89, printed with one decimal as 37.9. The image box takes the full width and a tenth of
    // the height.
    EXPECT_EQ(CStampOptions::ComposeHeaderFooterTextBoxSize(*s, CStampOptions::Stamp::Header),
              QStringLiteral(" boxsize {583.1 37.9} "));
    EXPECT_EQ(CStampOptions::ComposeHeaderFooterImageBoxSize(*s, CStampOptions::Stamp::Header),
              QStringLiteral(" boxsize {595.0 84.2} "));
    // Composing has a side effect: the page size used for the box is stored in the record.
    EXPECT_EQ(s->StampPageWidth, 595);
    EXPECT_EQ(s->StampPageHeight, 842);
}

TEST(StampOptionsTest, SectionModeBoxesComeFromTheCell)
{
    auto s = a4();
    s->ImagesPerPage = 4;
    s->CellWidth = 200;
    s->CellHeight = 300;
    s->HeaderFooter.Footer.FitMode = 1;
    const auto footer = CStampOptions::Stamp::Footer;
    // The same shares now apply to the cell: 200 * 0.98 = 196.0 and 300 * 0.045 = 13.5.
    EXPECT_EQ(CStampOptions::ComposeHeaderFooterTextBoxSize(*s, footer), QStringLiteral(" boxsize {196.0 13.5} "));
    // In a section the image takes the text's box.
    EXPECT_EQ(CStampOptions::ComposeHeaderFooterImageBoxSize(*s, footer), QStringLiteral(" boxsize {196.0 13.5} "));
    // The header stays in page mode: each stamp has its own fit mode.
    EXPECT_EQ(CStampOptions::ComposeHeaderFooterTextBoxSize(*s, CStampOptions::Stamp::Header),
              QStringLiteral(" boxsize {583.1 37.9} "));
}

TEST(StampOptionsTest, AutoSizeLeavesTheBoxToEachPage)
{
    auto s = a4();
    s->PageOptions.PageSizeStandard_ComboIndex = 0;
    s->HeaderFooter.Header.Position = 0;
    s->HeaderFooter.Header.TextSize = 3;
    s->HeaderFooter.Header.TextEffect = 1;
    s->HeaderFooter.Header.TextRenderMode = 2;
    // The two leading spaces show that the box part has shrunk to a single space, which is
    // followed by the space that opens the position part. Text size 3 selects clip, and position 0
    // the left edge at half height.
    EXPECT_EQ(CStampOptions::ComposeTextFitOptions(*s),
              QStringLiteral("  position {0 50}  underline true overline false strikeout false  fitmethod clip "
                             " textrendering 2 "));
    EXPECT_EQ(CStampOptions::ComposeWatermarkImageBoxSize(*s), QStringLiteral(" "));
}

TEST(StampOptionsTest, PartsFollowTheirChoices)
{
    EXPECT_EQ(CStampOptions::ComposeStampTextPosition(1), QStringLiteral(" position {50 50} "));
    EXPECT_EQ(CStampOptions::ComposeStampImagePosition(7), QStringLiteral(" position {100 50} "));
    EXPECT_EQ(CStampOptions::ComposeStampTextFitMethod(0), QStringLiteral(" fitmethod meet "));
    // The chosen effect is written first and the other two are switched off explicitly. An effect
    // outside the known range, here 9, ends up as strikeout.
    EXPECT_EQ(CStampOptions::GetTextEffectOption(2), QStringLiteral(" overline true underline false strikeout false "));
    EXPECT_EQ(CStampOptions::GetTextEffectOption(9), QStringLiteral(" strikeout true underline false overline false "));
    // The array index is the choice number, so the order of these strings is itself the mapping
    // under test.
    const char* fits[] = {" fitmethod meet ", " fitmethod entire ", " fitmethod slice ", " fitmethod nofit ",
                          " fitmethod clip "};
    for (int choice = 0; choice < 5; ++choice)
        EXPECT_EQ(CStampOptions::ComposeImageFitMethod(choice), QLatin1String(fits[choice])) << choice;
}

TEST(StampOptionsTest, PreparedListsKeepTheirBaseCopies)
{
    auto s = a4();
    s->Watermarks.TextWatermarkRenderMode = 1;
    CStampOptions::PrepareStamps(*s);
    EXPECT_EQ(s->WatermarkPositionCode, 4);
    // The box is as wide as the watermark area, 182.47 rounded to 182.5, and a third as high:
    // 213.31 / 3 = 71.1. Each part brings its own space at both ends, hence the double spaces at
    // the joints.
    EXPECT_EQ(s->WatermarkStamp.TextFitOptions.str(),
              " boxsize {182.5 71.1}  position {50 50}  underline false overline false strikeout false "
              " fitmethod meet  textrendering 1 ");
    EXPECT_EQ(s->WatermarkStamp.TextFitOptionsBase.str(), s->WatermarkStamp.TextFitOptions.str());
    EXPECT_EQ(s->HeaderStamp.ImageFitOptionsBase.str(), s->HeaderStamp.ImageFitOptions.str());
}

TEST(WatermarkGeometryTest, PositionCodesRunFromTopLeftToBottomRight)
{
    auto s = a4();
    for (int v = 0; v < 3; ++v) {
        for (int h = 0; h < 3; ++h) {
            s->Watermarks.WatermarkHorizontalPosition = h;
            s->Watermarks.WatermarkVerticalPosition = v;
            EXPECT_EQ(CWatermarkGeometry::GetWatermarkPositionCode(*s), 3 * v + h);
        }
    }
    // The horizontal position is still 2 from the loop, so 8 = 3 * 2 + 2 means that row 5 counts
    // as the bottom row; used unchanged it would give 17.
    s->Watermarks.WatermarkVerticalPosition = 5;
    EXPECT_EQ(CWatermarkGeometry::GetWatermarkPositionCode(*s), 8);
}

TEST(WatermarkGeometryTest, CentreOfA4WithoutMargins)
{
    auto s = a4();
    s->StampPageWidth = 595;
    s->StampPageHeight = 842;
    float x = 0;
    float y = 0;
    CWatermarkGeometry::ComputeRotatedBoxPosition(0, x, y, false, *s, 4);
    EXPECT_NEAR(s->WatermarkAreaWidth, 182.47, 0.01);
    EXPECT_NEAR(s->WatermarkAreaHeight, 213.31, 0.01);
    EXPECT_NEAR(x, 205.37, 0.01);
    EXPECT_NEAR(y, 409.5, 0.01);
    // The cell fields only lend themselves to the grid.
    EXPECT_EQ(s->CellWidth, 595);
    EXPECT_EQ(s->CellHeight, 842);

    // With the flag set, the box drops by 45% of the area height, about 96 points, to y = 313.51.
    // The y left by the first call is overwritten, not added to.
    CWatermarkGeometry::ComputeRotatedBoxPosition(0, x, y, true, *s, 4);
    EXPECT_NEAR(y, 409.5 - 0.45 * 213.31, 0.01);
}

TEST(WatermarkGeometryTest, QuarterTurnKeepsTheLowerEdgeMiddleNearlyInPlace)
{
    auto s = a4();
    s->StampPageWidth = 595;
    s->StampPageHeight = 842;
    float x = 0;
    float y = 0;
    CWatermarkGeometry::ComputeRotatedBoxPosition(90, x, y, false, *s, 4);
    const double aw = s->WatermarkAreaWidth;
    const double middle = 205.37 + aw / 2;
    // The factor 0.017444445 is slightly less than pi / 180, so the cosine at 90 degrees is about
    // 0.0008 instead of 0. That moves x some 0.07 to the right of the middle, more than the
    // tolerance of 0.01, so an exact conversion would fail the next check.
    EXPECT_GT(x, middle);
    EXPECT_NEAR(x, 205.37 + (1 + std::cos(90 * 0.017444445)) * aw / 2, 0.01);
    EXPECT_NEAR(y, 409.5 - std::sin(90 * 0.017444445) * aw / 2, 0.01);

    // Half a turn: the box hangs from the far end of its lower edge.
    CWatermarkGeometry::ComputeRotatedBoxPosition(180, x, y, false, *s, 4);
    // Half a turn is a case of its own: the quarter-turn formula would give x near 205.37 and y
    // near 409.35, both outside the tolerance.
    EXPECT_NEAR(x, 205.37 + aw, 0.01);
    EXPECT_NEAR(y, 409.5, 0.01);
}

} // namespace
