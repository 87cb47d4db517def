/*
 * Checks where the images of a sheet go and how large their cells are. The first tests draw the
 * sheet as text from CellPosition() and compare it with written-out sheets, then run through
 * counts and orders to show that no two images share a position. The later ones fill in page
 * settings, let GetCellSize() reduce the page to one cell, and check the cell origins and the
 * mapping between choice indexes and image counts.
 */
#include "engine/compose/CCellLayout.h"
#include "engine/settings/PDFBuildSettings.h"

#include <QStringList>

#include <memory>
#include <set>

#include <gtest/gtest.h>

namespace {

// The sheet as rows of cell indexes, top row first, "." for an unused
// position: "0 1 / 2 3".
QString sheet(int images, int order)
{
    // The grid can have more positions than images, so it is asked for and not worked out from the
    // count: 5 images sit on 3 by 3.
    const auto grid = CCellLayout::GridForChoice(CCellLayout::ChoiceForImages(images));
    std::vector<std::vector<QString>> cells(size_t(grid.Rows), std::vector<QString>(size_t(grid.Columns), "."));
    for (int k = 0; k < images; ++k) {
        const auto p = CCellLayout::CellPosition(images, order, k);
        if (p)
            cells[size_t(grid.Rows - 1 - p->Row)][size_t(p->Column)] = QString::number(k);
    }
    QStringList rows;
    for (const auto& row : cells)
        rows << QStringList(row.begin(), row.end()).join(' ');
    return rows.join(QStringLiteral(" / "));
}

struct SheetCase {
    int images;
    int order;
    const char* expected;
};

class WorkedSheets : public ::testing::TestWithParam<SheetCase>
{
};

TEST_P(WorkedSheets, FillInTheirOrder)
{
    EXPECT_EQ(sheet(GetParam().images, GetParam().order).toStdString(), GetParam().expected);
}

// Orders 0 to 3 fill row by row and 4 to 7 column by column. With 7 images and order 4, column one
// takes 0 and 1 from the bottom up, the middle column 2, 3 and 4, the last 5 and 6.
INSTANTIATE_TEST_SUITE_P(
    Examples, WorkedSheets,
    ::testing::Values(SheetCase{4, 0, "0 1 / 2 3"}, SheetCase{4, 3, "3 2 / 1 0"}, SheetCase{4, 5, "3 1 / 2 0"},
                      SheetCase{5, 0, "0 . 1 / . 2 . / 3 . 4"}, SheetCase{5, 4, "1 . 4 / . 2 . / 0 . 3"},
                      SheetCase{5, 5, "4 . 1 / . 2 . / 3 . 0"}, SheetCase{7, 4, "1 4 6 / . 3 . / 0 2 5"},
                      SheetCase{7, 7, "5 2 0 / . 3 . / 6 4 1"}, SheetCase{10, 6, "0 5 / 1 6 / 2 7 / 3 8 / 4 9"},
                      SheetCase{2, 0, "0 / 1"}, SheetCase{2, 6, "0 / 1"}, SheetCase{2, 4, "1 / 0"},
                      SheetCase{3, 2, "2 / 1 / 0"}));

TEST(CCellLayoutTest, ThirtyTwoAcrossFromTopRight)
{
    const QString rows = sheet(32, 1);
    EXPECT_TRUE(rows.startsWith("3 2 1 0 / 7 6 5 4 / ")) << rows.toStdString();
    EXPECT_TRUE(rows.endsWith(" / 31 30 29 28")) << rows.toStdString();
}

class EveryCountAndOrder : public ::testing::TestWithParam<std::tuple<int, int>>
{
};

TEST_P(EveryCountAndOrder, PutsEachImageInExactlyOneUsedCell)
{
    const auto [images, order] = GetParam();
    std::set<std::pair<int, int>> taken;
    for (int k = 0; k < images; ++k) {
        const auto p = CCellLayout::CellPosition(images, order, k);
        ASSERT_TRUE(p.has_value()) << "cell " << k;
        EXPECT_TRUE(CCellLayout::IsPositionUsed(images, *p));
        // insert() reports false for a position already in the set, which is how two images in one
        // cell would show.
        EXPECT_TRUE(taken.insert({p->Column, p->Row}).second) << "cell " << k << " shares a position";
    }
    // Valid indexes end at images - 1; the next one gives no position instead of wrapping round.
    EXPECT_FALSE(CCellLayout::CellPosition(images, order, images).has_value());
    // 5 and 7 leave grid positions empty; every other grid is full.
    const auto grid = CCellLayout::GridForChoice(CCellLayout::ChoiceForImages(images));
    // Both counts use a 3 by 3 grid: 9 - 5 leaves 4 empty and 9 - 7 leaves 2.
    const int unused = images == 5 ? 4 : images == 7 ? 2 : 0;
    EXPECT_EQ(int(taken.size()) + unused, grid.Columns * grid.Rows);
}

INSTANTIATE_TEST_SUITE_P(All, EveryCountAndOrder,
                         ::testing::Combine(::testing::Values(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 16, 32),
                                            ::testing::Range(0, 8)));

std::unique_ptr<PDFBuildSettings> sheetSettings(float width, float height, int images, int order)
{
    auto s = std::make_unique<PDFBuildSettings>();
    s->General.BuildMode = 1;
    s->PageWidth = width;
    s->PageHeight = height;
    s->ImagesPerPage = images;
    s->PageOptions.ImagesPerPageOrders_ComboIndex = order;
    // GetCellSize() works in place on its first two arguments, so they start as the page size and
    // end as the cell size.
    s->CellWidth = width;
    s->CellHeight = height;
    CCellLayout::GetCellSize(s->CellWidth, s->CellHeight, *s);
    return s;
}

TEST(CCellLayoutTest, LetterFourPerPageWithoutMargins)
{
    const auto s = sheetSettings(612, 792, 4, 0);
    EXPECT_NEAR(s->CellWidth, 299.88, 1e-3);
    EXPECT_NEAR(s->CellHeight, 388.08, 1e-3);
    // Two cells of 299.88 leave 12.24 of the 612 points; the gap is cut to 12, giving 299.88 + 12.
    // Vertically 15.84 is cut to 15, giving 388.08 + 15.
    EXPECT_NEAR(CCellLayout::ComputeCellX(0, 4, 1, *s), 311.88, 1e-3);
    EXPECT_NEAR(CCellLayout::ComputeCellY(0, 4, 1, *s), 403.08, 1e-3);
    EXPECT_NEAR(CCellLayout::ComputeCellY(0, 4, 2, *s), 0, 1e-9);
}

TEST(CCellLayoutTest, A4TwoPerPageUpperCellUsesTheTruncatedSum)
{
    const auto s = sheetSettings(595, 842, 2, 0);
    EXPECT_NEAR(s->CellHeight, 412.58, 1e-3);
    // Here the whole sum is cut, not the gap: 842 - 412.58 is 429.42 and becomes 429. An origin of
    // 20 moves it to 449.
    EXPECT_DOUBLE_EQ(CCellLayout::ComputeCellY(0, 2, 0, *s), 429.0);
    EXPECT_DOUBLE_EQ(CCellLayout::ComputeCellY(0, 2, 1, *s), 0.0);
    EXPECT_DOUBLE_EQ(CCellLayout::ComputeCellY(20, 2, 0, *s), 449.0);
}

TEST(CCellLayoutTest, OneToOneIsOneCellOfThePageLessTheMargins)
{
    auto s = sheetSettings(595, 842, 4, 0);
    // In this mode the 4 images per page no longer count: the width is 595 - 10 - 20 and the
    // height 842 - 30 - 40.
    s->General.BuildMode = 0;
    s->MarginLeft = 10;
    s->MarginRight = 20;
    s->MarginTop = 30;
    s->MarginBottom = 40;
    float w = 595;
    float h = 842;
    CCellLayout::GetCellSize(w, h, *s);
    EXPECT_FLOAT_EQ(w, 565);
    EXPECT_FLOAT_EQ(h, 772);
    EXPECT_DOUBLE_EQ(CCellLayout::ComputeCellX(10, 1, 0, *s), 10.0);
    EXPECT_DOUBLE_EQ(CCellLayout::ComputeCellY(40, 1, 0, *s), 40.0);
}

TEST(CCellLayoutTest, ChoiceIndexesMapToCountsAndGrids)
{
    const int counts[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 16, 32};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(CCellLayout::ImagesForChoice(i), counts[i]);
        EXPECT_EQ(CCellLayout::ChoiceForImages(counts[i]), i);
    }
    // An index past the list falls back to the last count, whereas a count that is not offered,
    // such as 11, has no index and gives -1.
    EXPECT_EQ(CCellLayout::ImagesForChoice(99), 32);
    EXPECT_EQ(CCellLayout::ChoiceForImages(11), -1);
    EXPECT_EQ(CCellLayout::GridForChoice(-3).Columns, 1); // out of range: one cell
}

} // namespace
