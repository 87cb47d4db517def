#include "pdflib/PdfLib.h"

#include "PdfCheck.h"
#include "SharedPathScene.h"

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
