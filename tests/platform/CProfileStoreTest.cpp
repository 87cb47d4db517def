#include "CProfileStore.h"

#include "TempDir.h"
#include "TempProfile.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

TEST(CProfileStoreTest, EachValueKindSurvivesAReopen)
{
    TempProfile profile;
    const QByteArray binary("\x00\x01\xff toolbar\x7f", 13);
    CProfileStore& store = profile.store();
    EXPECT_TRUE(
        store.WriteProfileInt(QStringLiteral("Settings\\GeneralSettings"), QStringLiteral("General_BuildMode"), -7));
    EXPECT_TRUE(store.WriteProfileString(QStringLiteral("Settings\\PDFPageHeader&Footer"),
                                         QStringLiteral("Header_Text"),
                                         QStringLiteral("Ünïcode – 页眉, with = and ; and \\ too")));
    EXPECT_TRUE(store.WriteProfileBinary(QStringLiteral("Main Frame"), QStringLiteral("ToolbarStateInfo"), binary));
    ASSERT_TRUE(store.Flush());

    profile.reopen();
    CProfileStore& again = profile.store();
    EXPECT_EQ(again.GetProfileInt(QStringLiteral("Settings\\GeneralSettings"), QStringLiteral("General_BuildMode"), 0),
              -7);
    EXPECT_EQ(again.GetProfileString(QStringLiteral("Settings\\PDFPageHeader&Footer"), QStringLiteral("Header_Text")),
              QStringLiteral("Ünïcode – 页眉, with = and ; and \\ too"));
    QByteArray read;
    EXPECT_TRUE(again.GetProfileBinary(QStringLiteral("Main Frame"), QStringLiteral("ToolbarStateInfo"), read));
    EXPECT_EQ(read, binary);
}

TEST(CProfileStoreTest, MissingOrMalformedValuesGiveTheDefault)
{
    TempProfile profile;
    CProfileStore& store = profile.store();
    EXPECT_EQ(store.GetProfileInt(QStringLiteral("Nowhere"), QStringLiteral("x"), 42), 42);
    EXPECT_EQ(store.GetProfileString(QStringLiteral("Nowhere"), QStringLiteral("x"), QStringLiteral("d")),
              QStringLiteral("d"));
    QByteArray binary("left over");
    EXPECT_FALSE(store.GetProfileBinary(QStringLiteral("Nowhere"), QStringLiteral("x"), binary));
    EXPECT_TRUE(binary.isEmpty());

    store.WriteProfileString(QStringLiteral("S"), QStringLiteral("n"), QStringLiteral("twelve"));
    EXPECT_EQ(store.GetProfileInt(QStringLiteral("S"), QStringLiteral("n"), 3), 3);
}

TEST(CProfileStoreTest, SectionsNestAtBackslashesAndCanBeListedAndRemoved)
{
    TempProfile profile;
    CProfileStore& store = profile.store();
    store.WriteProfileInt(QStringLiteral("Settings\\GeneralSettings"), QStringLiteral("a"), 1);
    store.WriteProfileInt(QStringLiteral("Settings\\DocumentInfo"), QStringLiteral("b"), 2);
    store.WriteProfileInt(QStringLiteral("Settings\\DocumentInfo"), QStringLiteral("c"), 3);
    store.WriteProfileInt(QStringLiteral("PDFTools\\General"), QStringLiteral("d"), 4);

    EXPECT_EQ(store.Subsections(QStringLiteral("Settings")),
              (QStringList{QStringLiteral("DocumentInfo"), QStringLiteral("GeneralSettings")}));
    EXPECT_EQ(store.Entries(QStringLiteral("Settings\\DocumentInfo")),
              (QStringList{QStringLiteral("b"), QStringLiteral("c")}));

    store.RemoveEntry(QStringLiteral("Settings\\DocumentInfo"), QStringLiteral("b"));
    EXPECT_FALSE(store.HasEntry(QStringLiteral("Settings\\DocumentInfo"), QStringLiteral("b")));
    store.RemoveEntry(QStringLiteral("Settings"), QString());
    EXPECT_TRUE(store.Subsections(QStringLiteral("Settings")).isEmpty());
    EXPECT_EQ(store.GetProfileInt(QStringLiteral("PDFTools\\General"), QStringLiteral("d"), 0), 4);
}

TEST(CProfileStoreTest, ProfileFileIsReadableByItsOwnerOnly)
{
    TempProfile profile;
    profile.store().WriteProfileString(QStringLiteral("S"), QStringLiteral("v"), QStringLiteral("x"));
    ASSERT_TRUE(profile.store().Flush());
    const QFileDevice::Permissions perms = QFileInfo(profile.filePath()).permissions();
    EXPECT_TRUE(perms.testFlag(QFileDevice::ReadOwner));
    EXPECT_FALSE(perms.testFlag(QFileDevice::ReadGroup));
    EXPECT_FALSE(perms.testFlag(QFileDevice::ReadOther));
}

TEST(CProfileStoreTest, TestsNeverUseTheUsersProfile)
{
    // scripts/test points XDG_CONFIG_HOME at a temporary folder; a test
    // profile is current while one exists and lies outside the default.
    TempProfile profile;
    EXPECT_EQ(&CProfileStore::current(), &profile.store());
    EXPECT_NE(profile.filePath(), CProfileStore::defaultFilePath());
    const QString home = QString::fromLocal8Bit(qgetenv("HOME"));
    if (qEnvironmentVariableIsSet("XDG_CONFIG_HOME") && !home.isEmpty()) {
        EXPECT_FALSE(CProfileStore::defaultFilePath().startsWith(home + QStringLiteral("/.config/")));
    }
}
