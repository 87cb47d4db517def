// The entries of a folder as every reader on a place's worker reads them.

#include "platform/CFolderEntries.h"

#include "TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

// Fault guarded: names that begin with a dot were passed over with the
// dot entries themselves.
TEST(CFolderEntriesTest, ReadsEveryEntryButTheDotEntries)
{
    TempDir folder;
    // In the order of their bytes.
    const QStringList names{QStringLiteral("..twice"), QStringLiteral(".hidden"), QStringLiteral("plain"),
                            QStringLiteral("sub")};
    for (const QString& name : names.mid(0, 3))
        folder.writeFile(name, "x");
    folder.makeDir(QStringLiteral("sub"));
    CFolderEntries entries;
    ASSERT_TRUE(entries.Open(QFile::encodeName(folder.path())));
    QStringList read;
    for (QByteArray name; entries.Next(name);)
        read << QFile::decodeName(name);
    read.sort();
    EXPECT_EQ(read, names);
    EXPECT_FALSE(entries.Open(QFile::encodeName(folder.filePath(QStringLiteral("missing")))));
    EXPECT_FALSE(entries.IsOpen());
}
