#include "platform/CAtomicFileWriter.h"

#include "SharedPathScene.h"
#include "TempDir.h"
#include "WriterRefusals.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

namespace {

class CAtomicFileWriterRefusalTest : public ::testing::TestWithParam<WriterRefusal>
{
};

// Each refusal says its own reason, as the user it was made for sees it
// (the victim, not root, whom no permission stops); "Save Settings" shows
// it after the file's name.
// Fault guarded: a planted link to a file was refused with the words meant
// for a planted folder link ("a folder on its path is a link ...").
TEST_P(CAtomicFileWriterRefusalTest, SaysWhyInItsOwnWords)
{
    if (!SharedPathScene::available())
        GTEST_SKIP() << "needs root to act as two users (the victim and the one planting the link)";
    const SharedPathScene scene;
    const QString destination = GetParam().setUp(scene);
    const std::string said = scene.textAsVictim([&] {
        QString error;
        return CAtomicFileWriter::writeWhole(destination, "attack", &error) ? std::string("written")
                                                                            : error.toStdString();
    });
    // A file is replaced by a rename, which its own rights do not stop: the
    // saved file replaces a read-only one and keeps its rights.
    EXPECT_EQ(said, GetParam().fileReason ? GetParam().fileReason : "written");
    EXPECT_EQ(scene.important(), QByteArray("old"));
    if (!GetParam().fileReason) {
        EXPECT_EQ(readFileBytes(destination), QByteArray("attack"));
        struct stat kept {
        };
        ASSERT_EQ(::stat(QFile::encodeName(destination).constData(), &kept), 0);
        EXPECT_EQ(kept.st_mode & 07777, 0444u);
    }
}

INSTANTIATE_TEST_SUITE_P(Destinations, CAtomicFileWriterRefusalTest, ::testing::ValuesIn(WriterRefusals()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

// The destination's folder "out" is moved away while the file is written,
// and a link to another folder holding a file of the same name takes its
// place.
// Fault guarded: the temporary file was renamed by path at the end: the
// rename went through the new link, so the file written never landed
// (or, with a temporary of that name there, replaced the other folder's file).
TEST(CAtomicFileWriterTest, FileLandsInTheFolderThatWasCheckedWhenItIsSwappedForALink)
{
    TempDir dir;
    const QString out = dir.makeDir(QStringLiteral("out"));
    const QString other = dir.writeFile(QStringLiteral("other/settings.vmp"), "other's file");
    CAtomicFileWriter writer(out + QStringLiteral("/settings.vmp"));
    ASSERT_TRUE(writer.open()) << writer.errorString().toStdString();
    ASSERT_TRUE(writer.write("saved"));
    ASSERT_TRUE(QDir(dir.path()).rename(QStringLiteral("out"), QStringLiteral("moved")));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("other")), out));
    EXPECT_TRUE(writer.commit()) << writer.errorString().toStdString();
    EXPECT_EQ(readFileBytes(dir.filePath(QStringLiteral("moved/settings.vmp"))), QByteArray("saved"));
    EXPECT_EQ(dir.fileNames(QStringLiteral("moved")), QStringList{QStringLiteral("settings.vmp")});
    EXPECT_EQ(readFileBytes(other), QByteArray("other's file"));
    EXPECT_EQ(dir.fileNames(QStringLiteral("other")), QStringList{QStringLiteral("settings.vmp")});
}
