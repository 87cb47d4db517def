// What a paste leaves when its copies do not arrive: a copy that is not
// seen under its final name keeps its source, and a disk that fills keeps
// nothing of the item and every source.

#include "browser/CPasteJob.h"
#include "BrowserFixture.h"
#include "SmallFileSystem.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

struct HookReset {
    ~HookReset() { CPasteJob::SetEntryHookForTesting({}); }
};

} // namespace

// Fault guarded: a move removed each source it had copied without looking
// at what arrived: a copy the destination lost took its source with it.
// Here every copy of "a.txt" goes as soon as the next file is begun, the
// one under the hidden name and the one made straight under the final name
// alike: "a.txt" must stay, named, and the rest move.
TEST(CPasteJobVerifyTest, AMoveKeepsEverySourceWhoseCopyIsNotSeen)
{
    TempDir mounts;
    SmallFileSystem disk(8192, mounts.makeDir(QStringLiteral("disk")));
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    TempDir source;
    source.writeFile(QStringLiteral("Project/a.txt"), "alpha");
    source.writeFile(QStringLiteral("Project/b.txt"), "beta");
    source.writeFile(QStringLiteral("Project/sub/c.txt"), "gamma");
    const QString lost = source.filePath(QStringLiteral("Project/a.txt"));
    HookReset hookReset;
    int copiesLost = 0;
    CPasteJob::SetEntryHookForTesting([&](const QString& path) {
        if (path != source.filePath(QStringLiteral("Project/b.txt")))
            return;
        for (const QString& name : everythingBelow(disk.path())) {
            if (name.endsWith(QStringLiteral("/a.txt")) && QFile::remove(disk.filePath(name)))
                ++copiesLost;
        }
    });

    const CPasteJob::Result result = paste({source.filePath(QStringLiteral("Project"))}, disk.path(), true);

    EXPECT_EQ(copiesLost, 2) << "the copy under the hidden name, then the one made straight";
    EXPECT_EQ(result.Pasted, QStringList{QStringLiteral("Project")});
    EXPECT_EQ(result.Kept, QStringList{lost + QStringLiteral(": its copy was not seen in \"%1\"").arg(disk.path())});
    EXPECT_TRUE(result.Failures.isEmpty()) << result.Failures.join(u'\n').toStdString();
    EXPECT_EQ(readFileBytes(lost), QByteArray("alpha"));
    EXPECT_EQ(everythingBelow(source.path()), QStringList({"Project", "Project/a.txt"}));
    EXPECT_EQ(everythingBelow(disk.path()),
              QStringList({"Project", "Project/b.txt", "Project/sub", "Project/sub/c.txt"}));
    EXPECT_EQ(readFileBytes(disk.filePath(QStringLiteral("Project/sub/c.txt"))), QByteArray("gamma"));
}

namespace {

struct FullDiskCase {
    const char* name;
    bool move;
    bool folder; // a folder holding the large file; else the file alone
};

void PrintTo(const FullDiskCase& c, std::ostream* out)
{
    *out << c.name;
}

class FullDiskPasteTest : public testing::TestWithParam<FullDiskCase>
{
};

} // namespace

// Fault guarded: a paste onto a disk that filled part-way named no reason
// the user could act on; nothing of the item may stay at the destination,
// and a move must keep its source whole.
TEST_P(FullDiskPasteTest, SaysTheDiskIsFullAndLeavesNothingOfTheItem)
{
    const FullDiskCase& c = GetParam();
    TempDir mounts;
    SmallFileSystem disk(256, mounts.makeDir(QStringLiteral("disk")));
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    const QByteArray older("an older file of the user's");
    {
        QFile file(disk.filePath(QStringLiteral("older.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(older), older.size());
    }
    TempDir source;
    const QByteArray large(1024 * 1024, 'x');
    source.writeFile(QStringLiteral("Album/small.txt"), "small");
    source.writeFile(QStringLiteral("Album/zz large.bin"), large);
    const QStringList sourceBefore = everythingBelow(source.path());
    const QString pasted = source.filePath(c.folder ? QStringLiteral("Album") : QStringLiteral("Album/zz large.bin"));

    const CPasteJob::Result result = paste({pasted}, disk.path(), c.move);

    EXPECT_EQ(
        result.Failures,
        QStringList{pasted + QStringLiteral(": could not be written to \"%1\": the disk is full").arg(disk.path())});
    EXPECT_TRUE(result.Pasted.isEmpty()) << result.Pasted.join(u'\n').toStdString();
    EXPECT_TRUE(result.Kept.isEmpty()) << result.Kept.join(u'\n').toStdString();
    EXPECT_FALSE(result.Cancelled);
    EXPECT_EQ(everythingBelow(disk.path()), QStringList{QStringLiteral("older.txt")});
    EXPECT_EQ(readFileBytes(disk.filePath(QStringLiteral("older.txt"))), older);
    EXPECT_EQ(everythingBelow(source.path()), sourceBefore);
    EXPECT_TRUE(readFileBytes(source.filePath(QStringLiteral("Album/zz large.bin"))) == large);
}

INSTANTIATE_TEST_SUITE_P(Pastes, FullDiskPasteTest,
                         testing::Values(FullDiskCase{"CopyAFile", false, false},
                                         FullDiskCase{"MoveAFile", true, false},
                                         FullDiskCase{"CopyAFolder", false, true},
                                         FullDiskCase{"MoveAFolder", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });
