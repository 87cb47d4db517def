// A build whose destination the PDF writer refuses says why, in the
// writer's words; a build whose destination folder is swapped for a link
// while it runs writes into the folder it checked.

#include "BuildRun.h"
#include "EventWait.h"
#include "PdfCheck.h"
#include "platform/LocalFileName.h"
#include "SharedPathScene.h"
#include "SmallFileSystem.h"
#include "StalledFileSystem.h"
#include "WriterRefusals.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

const QString kCreateFailed = QStringLiteral("Creating destination PDF file failed.\n");
const QString kStopped = QStringLiteral("Building process stopped: the destination PDF file could not be made.\n"
                                        "No destination PDF file has been written.");

class BuildDestinationRefusedTest : public BuildRunTest, public ::testing::WithParamInterface<WriterRefusal>
{
};

// Run as the victim, whom permissions stop as they stop any user (the test
// runs as root, whom none would stop, and acts through a second user id).
// Fault guarded: a destination through a planted folder link was refused
// with "Destination PDF file already exist ... 'Read-only' or 'Hidden'"
// about a file that did not exist; every refusal of the writer read so.
TEST_P(BuildDestinationRefusedTest, TheMessageSaysWhyTheWriterRefused)
{
    if (!SharedPathScene::available())
        GTEST_SKIP() << "needs root to act as a second user and to plant a link as a third";
    const SharedPathScene scene;
    const QFileInfo refused(GetParam().setUp(scene));
    // A source the victim can read.
    const QString image = scene.path(QStringLiteral("home/a.png"));
    ASSERT_TRUE(ImageFixtures::writeImage(image, ImageFixtures::pattern(60, 40, 1), "PNG"));
    list.add(image);
    general().BuildMode = 1;
    general().DestinationPDFFileNameString = refused.completeBaseName();
    general().DestinationPDFFilePathString = refused.path();
    general().WhenDestinationPDFFileExistedOptions = 1; // overwrite
    const std::string said = scene.textAsVictim([this] {
        run();
        return prompts.texts().join(u'|').toStdString();
    });
    const QString destination = refused.path() + u'/' + refused.completeBaseName() + QStringLiteral(".pdf");
    const QString text = QString::fromUtf8(GetParam().buildText)
                             .replace(QLatin1String("%1"), destination)
                             .replace(QLatin1String("%2"), refused.path());
    EXPECT_EQ(said, (kCreateFailed + text + u'|' + kStopped).toStdString());
    EXPECT_EQ(scene.important(), QByteArray("old"));
}

INSTANTIATE_TEST_SUITE_P(Destinations, BuildDestinationRefusedTest, ::testing::ValuesIn(WriterRefusals()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

enum class SwapStep { AfterTheNameIsChosen, BetweenTwoSources, BeforeTheFileIsWritten };

class BuildFolderSwapTest : public BuildRunTest, public ::testing::WithParamInterface<SwapStep>
{
};

// The destination folder "out" is moved away at a step of the build, and a
// link to another folder, which holds a file of the destination's name,
// takes its place (as another user can do to a folder of his on the way
// when links are followed anywhere).
// Fault guarded: once the name was chosen in the folder that was checked,
// the document was begun, and the finished file named and renamed, by
// path: it went through the link and replaced the other folder's file, and
// the build said it was written.
TEST_P(BuildFolderSwapTest, NothingIsWrittenOutsideTheChosenFolder)
{
    addImage(QStringLiteral("a.png"), "PNG", 1);
    addImage(QStringLiteral("b.png"), "PNG", 2);
    general().BuildMode = 1;
    general().DestinationPDFFileNameString = QStringLiteral("all");
    const QString other = dir.writeFile(QStringLiteral("other/all.pdf"), "other's file");
    const auto swap = [this] {
        ASSERT_TRUE(QDir(dir.path()).rename(QStringLiteral("out"), QStringLiteral("moved")));
        ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("other")), out));
    };
    switch (GetParam()) {
    case SwapStep::AfterTheNameIsChosen: composer.beforeOpen = [&](const QString&) { swap(); }; break;
    case SwapStep::BetweenTwoSources:
        composer.beforeSource = [&](const BuildSource& source, IBuildHost&) {
            if (source.Index == 1)
                swap();
        };
        break;
    case SwapStep::BeforeTheFileIsWritten: composer.beforeFinish = swap; break;
    }
    run();
    EXPECT_EQ(prompts.texts().join(u'|').toStdString(), "Building complete successful.");
    EXPECT_EQ(PdfCheck::pageCount(dir.filePath(QStringLiteral("moved/all.pdf"))), 2);
    EXPECT_EQ(dir.fileNames(QStringLiteral("moved")), QStringList{QStringLiteral("all.pdf")});
    EXPECT_EQ(readFileBytes(other), QByteArray("other's file"));
    EXPECT_EQ(dir.fileNames(QStringLiteral("other")), QStringList{QStringLiteral("all.pdf")});
}

INSTANTIATE_TEST_SUITE_P(Steps, BuildFolderSwapTest,
                         ::testing::Values(SwapStep::AfterTheNameIsChosen, SwapStep::BetweenTwoSources,
                                           SwapStep::BeforeTheFileIsWritten),
                         [](const auto& info) {
                             switch (info.param) {
                             case SwapStep::AfterTheNameIsChosen: return std::string("AfterTheNameIsChosen");
                             case SwapStep::BetweenTwoSources: return std::string("BetweenTwoSources");
                             case SwapStep::BeforeTheFileIsWritten: break;
                             }
                             return std::string("BeforeTheFileIsWritten");
                         });

} // namespace

// The destination folder's disk fills up after the check before the build
// (which read the volume by path) and before the document begins: the job
// asks the folder it opened, says the disk lacks room and names the folder.
// Fault guarded: the job began its document on the full disk, converted
// every source and failed only when the file was closed, with a message
// that did not say how much room was missing.
TEST_F(BuildRunTest, ADiskFullWhenTheDocumentBeginsIsRefusedForDiskSpace)
{
    SmallFileSystem disk(64, out);
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    addImage(QStringLiteral("a.png"), "PNG", 1);
    addImage(QStringLiteral("b.png"), "PNG", 2);
    general().BuildMode = 1;
    general().DestinationPDFFileNameString = QStringLiteral("all");
    std::atomic<int> converted{0};
    composer.beforeOpen = [&](const QString&) { disk.fill(); };
    composer.beforeSource = [&](const BuildSource&, IBuildHost&) { ++converted; };
    run();
    const QStringList said = prompts.texts();
    ASSERT_EQ(said.size(), 2) << said.join(u'|').toStdString();
    EXPECT_TRUE(
        said[0].startsWith(QStringLiteral("Free space on disk %1 is not enough, please free at least ").arg(out)))
        << said[0].toStdString();
    EXPECT_EQ(said[1].toStdString(), kStopped.toStdString());
    EXPECT_EQ(converted.load(), 0);
    EXPECT_EQ(dir.fileNames(QStringLiteral("out")), QStringList{QStringLiteral(".filler")});
}

namespace {

struct SilentRoomCase {
    const char* name;
    bool cancel; // the user cancels while the volume is asked
};

void PrintTo(const SilentRoomCase& c, std::ostream* out)
{
    *out << c.name;
}

class SilentRoomTest : public BuildRunTest, public ::testing::WithParamInterface<SilentRoomCase>
{
};

} // namespace

// The destination folder's disk answers everything but how much room it
// has, once the checks before the build have read it: the job's own
// question about the room of the folder it opened ends after a bound, or
// at Cancel, and the build stops there.
// Fault guarded: the job asked the folder it opened for its room without a
// bound: the worker waited for good, Cancel did nothing and the job never
// ended.
TEST_P(SilentRoomTest, TheRoomQuestionEndsAtItsBoundOrAtCancel)
{
    const std::unique_ptr<StalledFileSystem> disk = StalledFileSystem::dead(out);
    if (!disk->mounted())
        GTEST_SKIP() << disk->skipReason().toStdString();
    ASSERT_TRUE(disk->mountInThisThread()) << "the file system could not be mounted";
    disk->answerFromNow();
    addImage(QStringLiteral("a.png"), "PNG", 1);
    general().BuildMode = 1;
    general().DestinationPDFFileNameString = QStringLiteral("all");
    auto job = makeJob();
    std::thread canceller;
    composer.beforeOpen = [&](const QString&) {
        disk->holdVolumeQuestions();
        if (GetParam().cancel)
            canceller = std::thread([&] {
                disk->waitForHeldVolumeQuestion(kEventWaitMs);
                job->OnCancelButton();
            });
    };
    run(*job);
    if (canceller.joinable())
        canceller.join();
    const QStringList said = prompts.texts();
    if (GetParam().cancel) {
        EXPECT_EQ(said, QStringList{QStringLiteral("Building process has been canceled.")});
    } else {
        ASSERT_EQ(said.size(), 2) << said.join(u'|').toStdString();
        EXPECT_TRUE(said[0].startsWith(QStringLiteral("The disk "))
                    && said[0].contains(QStringLiteral("does not answer")))
            << said[0].toStdString();
        EXPECT_EQ(said[1].toStdString(), kStopped.toStdString());
    }
    EXPECT_TRUE(dir.fileNames(QStringLiteral("out")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Rooms, SilentRoomTest,
                         ::testing::Values(SilentRoomCase{"NoAnswer", false}, SilentRoomCase{"Cancelled", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A destination that is a link leading nowhere, with "Overwrite the PDF
// file": the link is what is replaced, as the writer's rule says.
// Fault guarded: the build refused it with "Destination PDF file already
// exist ... 'Read-only' or 'Hidden' attributes", which it had neither.
TEST_F(BuildRunTest, DanglingLinkAtTheDestinationIsReplacedUnderOverwrite)
{
    addImage(QStringLiteral("a.png"), "PNG", 1);
    general().BuildMode = 1;
    general().DestinationPDFFileNameString = QStringLiteral("all");
    general().WhenDestinationPDFFileExistedOptions = 1; // overwrite
    ASSERT_TRUE(QFile::link(outPath(QStringLiteral("nowhere/gone.pdf")), outPath(QStringLiteral("all.pdf"))));
    run();
    EXPECT_EQ(prompts.texts().join(u'|').toStdString(), "Building complete successful.");
    EXPECT_FALSE(QFileInfo(outPath(QStringLiteral("all.pdf"))).isSymLink());
    EXPECT_EQ(PdfCheck::pageCount(outPath(QStringLiteral("all.pdf"))), 1);
    EXPECT_EQ(dir.fileNames(QStringLiteral("out")), QStringList{QStringLiteral("all.pdf")});
}

// In a shared folder (sticky and world-writable, as /tmp is) another user's
// file has the destination's name; the user chose "Overwrite", which the
// folder does not allow him there.
// Fault guarded: the refused rename was told as a full disk ("Ensure your
// free disk space is enough!").
TEST_F(BuildRunTest, AnotherUsersFileInASharedFolderIsRefusedForPermission)
{
    if (!SharedPathScene::available())
        GTEST_SKIP() << "needs root to act as two users";
    const SharedPathScene scene;
    const QString image = scene.path(QStringLiteral("home/a.png"));
    ASSERT_TRUE(ImageFixtures::writeImage(image, ImageFixtures::pattern(60, 40, 1), "PNG"));
    list.add(image);
    const QString theirs = scene.path(QStringLiteral("shared/report.pdf"));
    {
        QFile file(theirs);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("theirs") == 6);
    }
    const QByteArray theirsName = QFile::encodeName(theirs);
    ASSERT_EQ(::chown(theirsName.constData(), SharedPathScene::kAttacker, SharedPathScene::kAttacker), 0);
    ASSERT_EQ(::chmod(theirsName.constData(), 0666), 0);
    general().BuildMode = 1;
    general().DestinationPDFFileNameString = QStringLiteral("report");
    general().DestinationPDFFilePathString = scene.path(QStringLiteral("shared"));
    general().WhenDestinationPDFFileExistedOptions = 1; // overwrite
    const std::string said = scene.textAsVictim([this] {
        run();
        return prompts.texts().join(u'|').toStdString();
    });
    EXPECT_EQ(said, QStringLiteral("Couldn't write %1: you have no permission to put the file there.|"
                                   "Building process stopped because of an error.\n"
                                   "No destination PDF file has been written.")
                        .arg(theirs)
                        .toStdString());
    EXPECT_EQ(readFileBytes(theirs), QByteArray("theirs"));
    EXPECT_EQ(QDir(scene.path(QStringLiteral("shared"))).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{QStringLiteral("report.pdf")});
}

// The destination folder's path holds a zero byte: it names no folder, never
// the shorter one the text up to the zero byte names, in which every numbered
// name seemed taken.
// Fault guarded: the numbered-name search never ended (one CPU at full
// speed, Cancel and SIGTERM unheard).
TEST_F(BuildRunTest, FolderWithAZeroByteIsMissingNotCutShort)
{
    addImage(QStringLiteral("a.png"), "PNG", 1);
    general().BuildMode = 1;
    general().DestinationPDFFileNameString = QStringLiteral("all");
    general().DestinationPDFFilePathString = out + QChar(0) + QStringLiteral("cut");
    run();
    EXPECT_EQ(prompts.texts().join(u'|').toStdString(),
              (kCreateFailed
               + QStringLiteral("The folder \"%1\" does not exist.")
                     .arg(LocalFileName::Display(general().DestinationPDFFilePathString))
               + u'|' + kStopped)
                  .toStdString());
    EXPECT_TRUE(dir.fileNames(QStringLiteral("out")).isEmpty());
}
