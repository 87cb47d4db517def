#include "controls/layout/CWindowFit.h"

#include <gtest/gtest.h>

namespace {

struct FitCase {
    const char* name;
    QRect client;
    QSize minimum;
    QRect fitted;
};

void PrintTo(const FitCase& c, std::ostream* os)
{
    *os << c.name;
}

// An 800x600 screen with a panel of 30 pixels at its top, and a frame with
// a title bar of 24 pixels and borders of 4.
const QRect kAvailable(0, 30, 800, 570);
const QMargins kFrame(4, 24, 4, 4);

const FitCase kCases[] = {
    {"FitsAndStays", QRect(100, 100, 400, 300), QSize(200, 100), QRect(100, 100, 400, 300)},
    // Fault guarded: bounded by the screen without the frame, the window
    // stood its title bar's height below the screen.
    {"AsHighAsTheScreen", QRect(0, 30, 800, 570), QSize(200, 100), QRect(4, 54, 792, 542)},
    {"SavedOnALargerScreen", QRect(40, 30, 1500, 950), QSize(200, 100), QRect(4, 54, 792, 542)},
    {"OffTheLowerRight", QRect(700, 500, 300, 200), QSize(200, 100), QRect(496, 396, 300, 200)},
    {"AboveAndLeftOfTheScreen", QRect(-300, -50, 300, 200), QSize(200, 100), QRect(4, 54, 300, 200)},
    // What cannot shrink further keeps its title bar on the screen.
    {"LargerThanItCanShrink", QRect(100, 100, 900, 700), QSize(850, 300), QRect(4, 54, 850, 542)},
};

class CWindowFitTest : public testing::TestWithParam<FitCase>
{
};

} // namespace

TEST_P(CWindowFitTest, TheFrameLiesOnTheAvailableArea)
{
    const FitCase& c = GetParam();
    EXPECT_EQ(CWindowFit::Fitted(c.client, kFrame, kAvailable, c.minimum), c.fitted);
}

INSTANTIATE_TEST_SUITE_P(Windows, CWindowFitTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });
