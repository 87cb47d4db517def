/*
 * Writes a fontconfig file into a temporary folder and points the program at it before the first
 * test runs. configFile() writes the file on its first call and later returns the stored path,
 * while the environment at the end makes that first use part of the test program's start-up.
 */
#include "FixedFontSet.h"

#include "controls/fonts/CFontListManager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace FixedFontSet {

QString dejaVuFolder()
{
    return QStringLiteral("/usr/share/fonts/truetype/dejavu");
}

QString urwOpenTypeFolder()
{
    return QStringLiteral("/usr/share/fonts/opentype/urw-base35");
}

QString urwType1Folder()
{
    return QStringLiteral("/usr/share/fonts/type1/urw-base35");
}

QString configFile()
{
    // Static, so the folder lasts until the program ends; fontconfig's cache goes into it too.
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("fonts.conf"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(
            QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                           "<fontconfig>\n  <dir>%1</dir>\n  <dir>%2</dir>\n  <dir>%3</dir>\n"
                           "  <cachedir>%4</cachedir>\n</fontconfig>\n")
                .arg(dejaVuFolder(), urwOpenTypeFolder(), urwType1Folder(), dir.filePath(QStringLiteral("cache")))
                .toUtf8());
    }
    return path;
}

namespace {

// The program's catalogue in these tests: TrueType faces of the fixed set,
// as the application asks for at start.
class Environment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        SetFontConfigFile(configFile());
        SetTrueTypeFontsOnly(true);
    }
};

// Registered during static initialisation, ahead of main(). GoogleTest takes ownership of the
// object and deletes it.
[[maybe_unused]] ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new Environment);

} // namespace

} // namespace FixedFontSet
