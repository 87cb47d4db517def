#include "app/frame/CSplitterLayout.h"

#include <gtest/gtest.h>

struct ClampCase {
    int saved;
    int total;
    int expected;
};

class CSplitterLayoutClampTest : public testing::TestWithParam<ClampCase>
{
};

TEST_P(CSplitterLayoutClampTest, HoldsSavedSizeBetweenAQuarterAndThreeQuarters)
{
    const ClampCase& c = GetParam();
    EXPECT_EQ(CSplitterLayout::ClampSaved(c.saved, c.total), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CSplitterLayoutClampTest,
                         testing::Values(ClampCase{0, 600, 150}, // never saved: a quarter
                                         ClampCase{60, 600, 150}, // hidden at 10 % comes back at 25 %
                                         ClampCase{540, 600, 450}, // hidden at 90 % comes back at 75 %
                                         ClampCase{300, 600, 300}, // within the range: as it was
                                         ClampCase{150, 600, 150}, // the edges themselves are kept
                                         ClampCase{450, 600, 450},
                                         ClampCase{100, 401, 100}, // 401 * 0.25 = 100.25, cut to 100
                                         ClampCase{301, 401, 300}, // 401 * 0.75 = 300.75, cut to 300
                                         ClampCase{50, 0, 0})); // nothing to share

struct RowCase {
    int height;
    bool ratioSet;
    float top;
    float bottom;
    int expectedTop;
    int expectedBottom;
};

class CSplitterLayoutRowTest : public testing::TestWithParam<RowCase>
{
};

TEST_P(CSplitterLayoutRowTest, SplitsTheHeight)
{
    const RowCase& c = GetParam();
    const auto [top, bottom] = CSplitterLayout::RowHeights(c.height, c.ratioSet, c.top, c.bottom);
    EXPECT_EQ(top, c.expectedTop);
    EXPECT_EQ(bottom, c.expectedBottom);
}

INSTANTIATE_TEST_SUITE_P(Cases, CSplitterLayoutRowTest,
                         testing::Values(RowCase{600, false, 0, 0, 450, 150}, // never dragged: 75 % to 25 %
                                         RowCase{601, false, 0, 0, 450, 150}, // cut towards zero
                                         RowCase{600, true, 0.5f, 0.5f, 300, 300}, // the dragged proportion
                                         RowCase{1000, true, 0.2f, 0.8f, 200, 800},
                                         RowCase{-5, false, 0, 0, 0, 0})); // a negative height counts as none

TEST(CSplitterLayoutTest, FirstTreeWidthIsAQuarter)
{
    EXPECT_EQ(CSplitterLayout::FirstTreeWidth(803), 200);
}
