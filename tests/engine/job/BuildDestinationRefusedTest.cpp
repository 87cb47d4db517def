// A build whose destination the PDF writer refuses says why, in the
// writer's words; a build whose destination folder is swapped for a link
// while it runs writes into the folder it checked.

#include "BuildRun.h"
#include "PdfCheck.h"
#include "SharedPathScene.h"
#include "WriterRefusals.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kCreateFailed = QStringLiteral("Creating destination PDF file failed.\n");
const QString kStopped = QStringLiteral("Building process stopped: the destination PDF file could not be made.\n"
                                        "No destination PDF file has been written.");

class BuildDestinationRefusedTest : public BuildRunTest, public ::testing::WithParamInterface<WriterRefusal>
{
};

// Run as root, which only the refusals that hold for root stop.
// Fault guarded: a destination through a planted folder link was refused
// with "Destination PDF file already exist ... 'Read-only' or 'Hidden'"
// about a file that did not exist; every refusal of the writer read so.
TEST_P(BuildDestinationRefusedTest, TheMessageSaysWhyTheWriterRefused)
{
    if (!SharedPathScene::available())
        GTEST_SKIP() << "needs root to plant a link as another user";
    if (!GetParam().refusedForRoot)
        GTEST_SKIP() << "root may write there";
    const SharedPathScene scene;
    const QFileInfo refused(GetParam().setUp(scene));
    addImage(QStringLiteral("a.png"), "PNG");
    general().BuildMode = 1;
    general().DestinationPDFFileNameString = refused.completeBaseName();
    general().DestinationPDFFilePathString = refused.path();
    general().WhenDestinationPDFFileExistedOptions = 1; // overwrite
    run();
    const QString destination = refused.path() + u'/' + refused.completeBaseName() + QStringLiteral(".pdf");
    const QString text = QString::fromUtf8(GetParam().buildText)
                             .replace(QLatin1String("%1"), destination)
                             .replace(QLatin1String("%2"), refused.path());
    EXPECT_EQ(prompts.texts().join(u'|').toStdString(), (kCreateFailed + text + u'|' + kStopped).toStdString());
    EXPECT_EQ(scene.important(), QByteArray("old"));
}

INSTANTIATE_TEST_SUITE_P(Destinations, BuildDestinationRefusedTest, ::testing::ValuesIn(WriterRefusals()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

// The destination folder is moved away after the first source, and a link
// to another folder holding a file of the destination's name takes its
// place (as another user can do to a folder of his on the way when links
// are followed anywhere).
// Fault guarded: the finished file was named and renamed by path: it went
// through the link and replaced the other folder's file, and the build
// said it was written.
TEST_F(BuildRunTest, DestinationFolderSwappedForALinkMidBuildGetsTheFile)
{
    addImage(QStringLiteral("a.png"), "PNG", 1);
    addImage(QStringLiteral("b.png"), "PNG", 2);
    general().BuildMode = 1;
    general().DestinationPDFFileNameString = QStringLiteral("all");
    const QString other = dir.writeFile(QStringLiteral("other/all.pdf"), "other's file");
    composer.beforeSource = [this](const BuildSource& source, IBuildHost&) {
        if (source.Index != 1)
            return;
        ASSERT_TRUE(QDir(dir.path()).rename(QStringLiteral("out"), QStringLiteral("moved")));
        ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("other")), out));
    };
    run();
    EXPECT_EQ(prompts.texts().join(u'|').toStdString(), "Building complete successful.");
    EXPECT_EQ(PdfCheck::pageCount(dir.filePath(QStringLiteral("moved/all.pdf"))), 2);
    EXPECT_EQ(readFileBytes(other), QByteArray("other's file"));
    EXPECT_EQ(dir.fileNames(QStringLiteral("other")), QStringList{QStringLiteral("all.pdf")});
}
