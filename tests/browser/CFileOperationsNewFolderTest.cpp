#include "browser/CFileOperations.h"

#include "TempDir.h"

#include <QDir>
#include <QFile>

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
