/*
 * Checks the two texts made from a done count and a total: a percentage that is cut, not rounded,
 * so 2 of 3 gives 66% and not 67%, and the plain pair "2/3"; a zero total gives 0% even with 7
 * done.
 */
#include "engine/base/CProgressText.h"

#include <gtest/gtest.h>

struct PercentCase {
    int done;
    int total;
    const char* text;
};

class CProgressTextTest : public ::testing::TestWithParam<PercentCase>
{
};

TEST_P(CProgressTextTest, PercentageIsCutTowardsZero)
{
    EXPECT_EQ(CProgressText::PercentText(GetParam().done, GetParam().total).toStdString(), GetParam().text);
}

// 0 of 0 has no percentage of its own: it shows 0 %.
INSTANTIATE_TEST_SUITE_P(Cases, CProgressTextTest,
                         ::testing::Values(PercentCase{1, 3, "33%"}, PercentCase{2, 3, "66%"},
                                           PercentCase{3, 3, "100%"}, PercentCase{0, 5, "0%"}, PercentCase{0, 0, "0%"},
                                           PercentCase{7, 0, "0%"}));

TEST(CProgressTextCount, IsDoneSlashTotal)
{
    EXPECT_EQ(CProgressText::CountText(2, 3).toStdString(), "2/3");
}
