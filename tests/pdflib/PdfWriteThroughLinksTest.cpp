#include "pdflib/PdfLib.h"

#include "PdfCheck.h"
#include "SharedPathScene.h"
#include "TempDir.h"
#include "WriterRefusals.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <string>

namespace {

// 0: written; 1: refused as a link another user made; 2: failed otherwise.
int writeOnePage(const QString& destination)
{
    PDF* p = PDF_new();
    int result = 2;
    try {
        if (PDF_begin_document(p, QFile::encodeName(destination).constData(), 0, "") == 1) {
            PDF_begin_page(p, 100, 100);
            PDF_end_page(p);
            PDF_close(p);
            result = 0;
        } else if (PDF_get_errnum(p) == PdfErrCannotCreate
                   && std::string(PDF_get_errmsg(p)).find("another user made in a shared folder")
                          != std::string::npos) {
            result = 1;
        }
    } catch (const PdfLibError&) {
        result = 2;
    }
    PDF_delete(p);
    return result;
}

} // namespace

// Fault guarded: a folder of the destination that another user planted as
// a link in a sticky, world-writable folder was followed: the build wrote
// over the victim's file in a folder the planter chose. The victim's own
// folder link there is followed. Needs root to act as two users.
TEST(PdfWriteTest, FolderLinkPlantedByAnotherUserInASharedFolderIsRefused)
{
    if (!SharedPathScene::available())
        GTEST_SKIP() << "needs root to act as two users (the victim and the one planting the link)";
    const SharedPathScene scene;
    ASSERT_TRUE(
        scene.link(QStringLiteral("shared/dir"), scene.path(QStringLiteral("home")), SharedPathScene::kAttacker));
    ASSERT_TRUE(
        scene.link(QStringLiteral("shared/mine"), scene.path(QStringLiteral("home")), SharedPathScene::kVictim));

    EXPECT_EQ(scene.runAsVictim([&] { return writeOnePage(scene.path(QStringLiteral("shared/dir/important.txt"))); }),
              1)
        << "0: the planted folder link was followed";
    EXPECT_EQ(scene.important(), QByteArray("old"));
    EXPECT_EQ(scene.runAsVictim([&] { return writeOnePage(scene.path(QStringLiteral("shared/mine/report.pdf"))); }), 0)
        << "the user's own folder link is followed";
    EXPECT_EQ(PdfCheck::pageCount(scene.path(QStringLiteral("home/report.pdf"))), 1);
}

namespace {

class PdfWriterRefusalTest : public ::testing::TestWithParam<WriterRefusal>
{
};

// Each refusal says its own reason, as the user it was made for sees it
// (the victim, not root, whom no permission stops).
// Fault guarded: a planted link to a file was refused with the words meant
// for a planted folder link ("a folder on its path is a link ...").
TEST_P(PdfWriterRefusalTest, SaysWhyInItsOwnWords)
{
    if (!SharedPathScene::available())
        GTEST_SKIP() << "needs root to act as two users (the victim and the one planting the link)";
    const SharedPathScene scene;
    const QString destination = GetParam().setUp(scene);
    const std::string said = scene.textAsVictim([&] {
        PDF* p = PDF_new();
        const int begun = PDF_begin_document(p, QFile::encodeName(destination).constData(), 0, "");
        const std::string answer =
            begun == -1 ? std::to_string(PDF_get_errnum(p)) + " " + PDF_get_errreason(p) : std::string("begun");
        PDF_delete(p);
        return answer;
    });
    EXPECT_EQ(said, "1012 " + std::string(GetParam().pdfReason));
    EXPECT_EQ(scene.important(), QByteArray("old"));
}

INSTANTIATE_TEST_SUITE_P(Destinations, PdfWriterRefusalTest, ::testing::ValuesIn(WriterRefusals()),
                         [](const auto& info) { return std::string(info.param.name); });

enum class Swap { Moved, Removed };

// The destination's folder "out" is moved away (or removed) while the
// document is written, and a link to another folder holding a file of the
// destination's name takes its place.
// Fault guarded: the finished file was named and renamed by path: it went
// through the new link and replaced the other folder's file, reported as
// written.
class PdfWriterFolderSwapTest : public ::testing::TestWithParam<Swap>
{
};

TEST_P(PdfWriterFolderSwapTest, FileLandsInTheFolderThatWasChecked)
{
    TempDir dir;
    const QString out = dir.makeDir(QStringLiteral("out"));
    const QString other = dir.writeFile(QStringLiteral("other/report.pdf"), "other's file");
    PDF* p = PDF_new();
    ASSERT_EQ(PDF_begin_document(p, QFile::encodeName(out + "/report.pdf").constData(), 0, ""), 1);
    PDF_begin_page(p, 100, 100);
    PDF_end_page(p);
    const bool moved = GetParam() == Swap::Moved;
    if (moved)
        ASSERT_TRUE(QDir(dir.path()).rename(QStringLiteral("out"), QStringLiteral("moved")));
    else if (!QDir(dir.path()).rmdir(QStringLiteral("out")))
        GTEST_SKIP() << "the file system of the temporary folder makes no unnamed files";
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("other")), out));
    int written = 0;
    try {
        PDF_close(p);
        written = 1;
    } catch (const PdfLibError& error) {
        written = -error.number();
    }
    PDF_delete(p);
    EXPECT_EQ(readFileBytes(other), QByteArray("other's file"));
    EXPECT_EQ(dir.fileNames(QStringLiteral("other")), QStringList{QStringLiteral("report.pdf")});
    if (moved) {
        EXPECT_EQ(written, 1);
        EXPECT_EQ(PdfCheck::pageCount(dir.filePath(QStringLiteral("moved/report.pdf"))), 1);
        EXPECT_EQ(dir.fileNames(QStringLiteral("moved")), QStringList{QStringLiteral("report.pdf")});
    } else {
        EXPECT_EQ(written, -PdfErrCannotCreate) << "the folder that was checked is gone";
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, PdfWriterFolderSwapTest, ::testing::Values(Swap::Moved, Swap::Removed),
                         [](const auto& info) { return info.param == Swap::Moved ? "Moved" : "Removed"; });

} // namespace
