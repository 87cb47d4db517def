#include "browser/CFileOperations.h"

#include "TempDir.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

// A folder that holds "New Folder" and every numbered name up to the bound:
// New Folder says it can't make one instead of searching on.
// Fault guarded: the search for a free name had no end; a folder whose
// every name seemed taken (a path cut short) kept the program searching for
// ever.
TEST(CFileOperationsTest, NewFolderSearchEndsAtItsBound)
{
    TempDir dir;
    QFile(dir.filePath(QStringLiteral("New Folder"))).open(QIODevice::WriteOnly);
    for (int n = 2; n <= CFileOperations::kMaxNumber; ++n)
        ASSERT_TRUE(QFile(dir.filePath(QStringLiteral("New Folder (%1)").arg(n))).open(QIODevice::WriteOnly));
    QString reason;
    EXPECT_TRUE(CFileOperations::MakeNewFolder(dir.path(), &reason).isEmpty());
    EXPECT_EQ(reason, QStringLiteral("No new folder can be created in \"%1\": every name up to \"New Folder (%2)\" "
                                     "is taken.")
                          .arg(dir.path())
                          .arg(CFileOperations::kMaxNumber));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    QFile::remove(dir.filePath(QStringLiteral("New Folder (77)")));
    EXPECT_EQ(CFileOperations::MakeNewFolder(dir.path(), &reason), QStringLiteral("New Folder (77)"));
}

// Fault guarded: a failed New Folder said "cannot be written" whatever the
// system's reason was.
TEST(CFileOperationsTest, NewFolderThatFailsGivesTheSystemsReason)
{
    TempDir dir;
    const QString file = dir.writeFile(QStringLiteral("not a folder"), "x");
    QString reason;
    EXPECT_TRUE(CFileOperations::MakeNewFolder(file, &reason).isEmpty());
    EXPECT_EQ(reason, QString::fromLocal8Bit(std::strerror(ENOTDIR)) + QLatin1Char('.'));
    EXPECT_EQ(CFileOperations::MakeNewFolder(dir.filePath(QStringLiteral("gone")), &reason), QString());
    EXPECT_EQ(reason, QString::fromLocal8Bit(std::strerror(ENOENT)) + QLatin1Char('.'));
}
