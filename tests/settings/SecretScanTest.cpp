#include "SecretScan.h"

#include "TempDir.h"

#include <QFile>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

// Fault guarded: the scan opened every entry of the folders it was given,
// shared with tests running beside it; a FIFO one of them left blocked the
// read for good, and a file of a gigabyte was read whole into memory.
TEST(SecretScanTest, ReadsRegularFilesOnlyAndFindsASecretAcrossItsPieces)
{
    TempDir dir;
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe"))).constData(), 0600), 0);
    // The secret straddles the first piece's end; UTF-16 in the second file.
    QByteArray across(1 << 20, 'x');
    across.replace((1 << 20) - 3, 3, "pas");
    across.append("sword-7 and more");
    dir.writeFile(QStringLiteral("across.bin"), across);
    const QString secret = QStringLiteral("password-7");
    QByteArray wide;
    for (const QChar c : secret)
        wide.append(char(c.unicode() & 0xFF)).append('\0');
    dir.writeFile(QStringLiteral("deeper/wide.txt"), "before " + wide + " after");
    dir.writeFile(QStringLiteral("plain.txt"), "password-8 is not the one");

    QStringList found = FilesHoldingSecrets({dir.path()}, {secret});
    found.sort();
    EXPECT_EQ(found, QStringList({dir.filePath(QStringLiteral("across.bin")),
                                  dir.filePath(QStringLiteral("deeper/wide.txt"))}));
}

} // namespace
