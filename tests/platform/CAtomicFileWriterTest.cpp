#include "platform/CAtomicFileWriter.h"

#include "FatFileSystem.h"
#include "SharedFolderScene.h"
#include "SmallFileSystem.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

struct FaultGuard {
    explicit FaultGuard(CAtomicFileWriter::WriteFault fault)
    {
        CAtomicFileWriter::setWriteFaultForTesting(std::move(fault));
    }
    ~FaultGuard() { CAtomicFileWriter::setWriteFaultForTesting({}); }
};

} // namespace

TEST(CAtomicFileWriterTest, CommitReplacesTargetAndKeepsItsPermissions)
{
    TempDir dir;
    const QString target = dir.writeFile(QStringLiteral("project.vmp"), "old");
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    ASSERT_TRUE(CAtomicFileWriter::writeWhole(target, "new contents"));
    EXPECT_EQ(readFileBytes(target), QByteArray("new contents"));
    EXPECT_FALSE(QFileInfo(target).permissions().testFlag(QFileDevice::ReadOther));
    EXPECT_EQ(dir.fileNames(), QStringList{QStringLiteral("project.vmp")});
}

TEST(CAtomicFileWriterTest, FailingWriteLeavesOldFileAndNoTemporary)
{
    TempDir dir;
    const QString target = dir.writeFile(QStringLiteral("project.vmp"), "old");
    FaultGuard fault([](qint64 written) { return written < 4; });

    CAtomicFileWriter writer(target);
    ASSERT_TRUE(writer.open());
    EXPECT_TRUE(writer.write("abcd"));
    EXPECT_FALSE(writer.write("efgh"));
    EXPECT_FALSE(writer.commit());
    EXPECT_FALSE(writer.errorString().isEmpty());
    EXPECT_EQ(readFileBytes(target), QByteArray("old"));
    EXPECT_EQ(dir.fileNames(), QStringList{QStringLiteral("project.vmp")});
}

TEST(CAtomicFileWriterTest, AbandonedWriterLeavesNothingBehind)
{
    TempDir dir;
    {
        CAtomicFileWriter writer(dir.filePath(QStringLiteral("new.vmp")));
        ASSERT_TRUE(writer.open());
        writer.write("partial");
    }
    EXPECT_TRUE(dir.fileNames().isEmpty());
}

TEST(CAtomicFileWriterTest, MissingFolderIsAnErrorNotACrash)
{
    TempDir dir;
    QString error;
    EXPECT_FALSE(CAtomicFileWriter::writeWhole(dir.filePath(QStringLiteral("no/such/folder/x.vmp")), "x", &error));
    EXPECT_FALSE(error.isEmpty());
}

namespace {

QStringList temporariesIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral(".velmora-*")}, QDir::Files | QDir::Hidden | QDir::System);
}

struct FullDiskCase {
    const char* name;
    int size; // bytes to write
    qint64 left; // bytes the file system still has free
};

class CAtomicFileWriterFullDiskTest : public testing::TestWithParam<FullDiskCase>
{
};

} // namespace

// Fault guarded: on a full disk the save reported success and left an
// empty file where the old one was (the library's writer kept a file
// under its 16 KB buffer until its final flush, whose error it ignored).
TEST_P(CAtomicFileWriterFullDiskTest, FullFileSystemKeepsTheOldFileAndSaysWhy)
{
    SmallFileSystem fs(64);
    if (!fs.mounted())
        GTEST_SKIP() << fs.skipReason().toStdString();
    const QString target = fs.filePath(QStringLiteral("project.vmp"));
    const QByteArray old(3000, 'o');
    ASSERT_TRUE(CAtomicFileWriter::writeWhole(target, old));
    fs.fill(GetParam().left);

    QString error;
    EXPECT_FALSE(CAtomicFileWriter::writeWhole(target, QByteArray(GetParam().size, 'n'), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("No space left"))) << error.toStdString();
    EXPECT_EQ(readFileBytes(target), old);
    EXPECT_TRUE(temporariesIn(fs.path()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Sizes, CAtomicFileWriterFullDiskTest,
                         testing::Values(FullDiskCase{"SmallOnFullDisk", 1000, 0},
                                         FullDiskCase{"LargeOnFullDisk", 40 * 1024, 0},
                                         FullDiskCase{"LargeWithSomeRoomLeft", 40 * 1024, 16 * 1024}),
                         [](const testing::TestParamInfo<FullDiskCase>& info) { return info.param.name; });

// A target that is not a regular file is never replaced: a FIFO, a device
// node, a folder, and links to them.
TEST(CAtomicFileWriterTest, TargetThatIsNoRegularFileIsRefused)
{
    TempDir dir;
    const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("fifo")));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    const QString folder = dir.makeDir(QStringLiteral("folder"));
    QStringList targets{dir.filePath(QStringLiteral("fifo")), folder};
    // A node of our own that behaves as /dev/null (root only).
    const QByteArray device = QFile::encodeName(dir.filePath(QStringLiteral("null")));
    if (::mknod(device.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        targets.append(dir.filePath(QStringLiteral("null")));
    for (const QString& node : QStringList(targets)) {
        const QString link = node + QStringLiteral(".link");
        ASSERT_TRUE(QFile::link(node, link));
        targets.append(link);
    }
    for (const QString& target : targets) {
        QString error;
        EXPECT_FALSE(CAtomicFileWriter::writeWhole(target, "text", &error)) << target.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("not a regular file"))) << error.toStdString();
    }
    struct stat info {
    };
    EXPECT_EQ(::stat(fifo.constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    if (::stat(device.constData(), &info) == 0) {
        EXPECT_TRUE(S_ISCHR(info.st_mode));
    }
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(temporariesIn(dir.path()).isEmpty());
}

TEST(CAtomicFileWriterTest, OwnLinkIsFollowedAndKept)
{
    TempDir dir;
    const QString real = dir.writeFile(QStringLiteral("real.conf"), "old");
    const QString link = dir.filePath(QStringLiteral("link.conf"));
    ASSERT_TRUE(QFile::link(real, link));
    ASSERT_TRUE(CAtomicFileWriter::writeWhole(link, "new"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFileBytes(real), QByteArray("new"));
}

TEST(CAtomicFileWriterTest, GivenPermissionsApplyToNewAndExistingFiles)
{
    TempDir dir;
    const QString target = dir.writeFile(QStringLiteral("key"), "old");
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    ASSERT_TRUE(CAtomicFileWriter::writeWhole(target, "k", nullptr, owner));
    ASSERT_TRUE(CAtomicFileWriter::writeWhole(dir.filePath(QStringLiteral("new")), "k", nullptr, owner));
    for (const QString& name : {QStringLiteral("key"), QStringLiteral("new")}) {
        struct stat info {
        };
        ASSERT_EQ(::stat(QFile::encodeName(dir.filePath(name)).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << name.toStdString();
    }
}

// Fault guarded: "Save Settings" to a link another user planted in a
// shared sticky folder replaced the file the link pointed to. Needs two
// users besides the folder's owner, which only root can make up.
TEST(CAtomicFileWriterTest, LinkPlantedByAnotherUserInASharedFolderIsRefused)
{
    if (!SharedFolderScene::available())
        GTEST_SKIP() << SharedFolderScene::unavailableReason().toStdString();
    const SharedFolderScene scene(QStringLiteral("settings.vmp"), QStringLiteral(".vmp"), "old");
    const int result = scene.runAsVictim([&] {
        QString error;
        const bool refused = !CAtomicFileWriter::writeWhole(scene.planted(), "attack", &error)
                             && error.contains(QStringLiteral("another user"));
        const bool followed = CAtomicFileWriter::writeWhole(scene.ownLink(), "saved");
        return refused ? (followed ? 0 : 2) : 1;
    });
    EXPECT_EQ(result, 0) << "1: the planted link was followed; 2: the user's own link was not";
    EXPECT_TRUE(QFileInfo(scene.planted()).isSymLink());
    EXPECT_EQ(readFileBytes(scene.precious()), QByteArray("old"));
    EXPECT_EQ(readFileBytes(scene.mine()), QByteArray("saved"));
}

// A project file or list saved onto a FUSE FAT file system (a card, a
// phone), new and over an old one, with its permissions asked for or not.
// Fault guarded: the mode the file system cannot keep (fchmod gave ENOSYS)
// failed every save there with "Function not implemented".
TEST(CAtomicFileWriterTest, SavesOntoAFileSystemThatKeepsNoModes)
{
    const FatFileSystem fat;
    if (!fat.mounted())
        GTEST_SKIP() << fat.skipReason().toStdString();
    const QString target = fat.filePath(QStringLiteral("project.vmp"));
    QString error;
    ASSERT_TRUE(CAtomicFileWriter::writeWhole(target, "first", &error)) << error.toStdString();
    ASSERT_TRUE(
        CAtomicFileWriter::writeWhole(target, "second", &error, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        << error.toStdString();
    EXPECT_EQ(readFileBytes(target), QByteArray("second"));
    EXPECT_EQ(QDir(fat.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("project.vmp")});
}
