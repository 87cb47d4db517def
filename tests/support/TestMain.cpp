// Shared main of the test programs: an offscreen application exists for
// every test, so widgets, fonts and image codecs can be used anywhere.
#include "platform/CProfileStore.h"

#include <QApplication>
#include <QLocale>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setOrganizationName(CProfileStore::OrganisationName());
    QApplication::setApplicationName(CProfileStore::ApplicationName() + QStringLiteral(" Tests"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
