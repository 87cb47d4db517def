#include "CAtomicFileWriter.h"

#include "TempDir.h"

#include <QFile>
#include <QFileInfo>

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
