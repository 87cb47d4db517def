// The journeys run in the program's own application object, as the
// program does; the profile of each journey is a temporary one. What the
// program opens with the desktop goes to a stand-in, never to a viewer.
#include "app/startup/CVelmoraApp.h"
#include "DesktopOpenerStandIn.h"

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv)
{
    const bool standIn = DesktopOpenerStandIn::Install();
    CVelmoraApp app(argc, argv);
    // A journey closes its window; the next one needs the loop all the same.
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    if (!standIn) {
        fprintf(stderr, "the desktop's opener could not be replaced by a stand-in\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
