#include "platform/CUserFolders.h"

#include "EventWait.h"
#include "ScopedEnv.h"
#include "StalledFileSystem.h"
#include "TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

// The table is read once per process; each test runs in a process of its own.

namespace {

CUserFolders::Table readFolders()
{
    const auto read = std::make_shared<std::atomic<bool>>(false);
    CUserFolders::WhenRead([read] { *read = true; });
    EXPECT_TRUE(pollUntil([&] { return read->load(); })) << "the user's folders were never read";
    return CUserFolders::Known();
}

} // namespace

TEST(CUserFoldersTest, TheUsersSettingsNameTheDesktopAndDocuments)
{
    TempDir dir;
    const QString desk = dir.makeDir(QStringLiteral("My Desk"));
    dir.writeFile(QStringLiteral("config/user-dirs.dirs"),
                  "XDG_DESKTOP_DIR=\"" + desk.toUtf8() + "\"\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    const ScopedEnv home("HOME", dir.path().toUtf8());
    const ScopedEnv config("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    const CUserFolders::Table table = readFolders();
    EXPECT_EQ(table.desktop, desk);
    EXPECT_EQ(table.documents, dir.filePath(QStringLiteral("Papers")));
    EXPECT_TRUE(table.desktopStands);
    EXPECT_EQ(CUserFolders::DesktopFolder(), desk);
}

// Without settings the usual folders stand; a desktop folder that is not
// there shows the home folder.
TEST(CUserFoldersTest, WithoutSettingsAndWithoutADesktopFolderTheHomeFolderIsShown)
{
    TempDir dir;
    const ScopedEnv home("HOME", dir.path().toUtf8());
    const ScopedEnv config("XDG_CONFIG_HOME", dir.makeDir(QStringLiteral("config")).toUtf8());
    const CUserFolders::Table table = readFolders();
    EXPECT_EQ(table.desktop, dir.filePath(QStringLiteral("Desktop")));
    EXPECT_EQ(table.documents, dir.filePath(QStringLiteral("Documents")));
    EXPECT_FALSE(table.desktopStands);
    EXPECT_EQ(CUserFolders::DesktopFolder(), dir.path());
}

// Fault guarded: the settings were read on the window's thread, which a
// config folder on a disk that does not answer held for good. The read
// ends with the usual folders.
TEST(CUserFoldersTest, SettingsOnADiskThatDoesNotAnswerGiveTheUsualFolders)
{
    TempDir dir;
    const std::unique_ptr<StalledFileSystem> dead = StalledFileSystem::dead(dir.makeDir(QStringLiteral("dead")));
    if (!dead->mounted())
        GTEST_SKIP() << dead->skipReason().toStdString();
    ASSERT_TRUE(dead->mountInThisThread()) << "the dead file system could not be mounted";
    const QString desktop = dir.makeDir(QStringLiteral("Desktop"));
    ASSERT_TRUE(QFile::link(dead->filePath(QStringLiteral("user-dirs.dirs")),
                            dir.makeDir(QStringLiteral("config")) + QStringLiteral("/user-dirs.dirs")));
    const ScopedEnv home("HOME", dir.path().toUtf8());
    const ScopedEnv config("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    const CUserFolders::Table table = readFolders();
    EXPECT_EQ(table.desktop, desktop);
    EXPECT_EQ(table.documents, dir.filePath(QStringLiteral("Documents")));
    EXPECT_EQ(CUserFolders::DesktopFolder(), desktop);
}
