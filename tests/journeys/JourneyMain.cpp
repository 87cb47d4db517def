// The journeys run in the program's own application object, as the
// program does; the profile of each journey is a temporary one.
#include "app/CVelmoraApp.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    CVelmoraApp app(argc, argv);
    // A journey closes its window; the next one needs the loop all the same.
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
