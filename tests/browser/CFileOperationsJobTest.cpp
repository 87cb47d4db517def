// New Folder, Rename and Move to Trash as jobs on a disk that holds them:
// a FUSE mount that stops answering (and may answer again), which only the
// test's own thread and the threads it starts meet, in a mount namespace of
// their own. The job says it waits for the disk while a step is held, ends
// on Cancel without waiting for it, and what it tells the user matches what
// is on the disk afterwards.

#include "browser/CFileOperationsJob.h"

#include "browser/CExplorerListView.h"
#include "browser/CFileBrowser.h"
#include "browser/CFileOperationsProgress.h"
#include "browser/CFolderListingModel.h"
#include "BrowserFixture.h"
#include "platform/CBoundedPathQuery.h"
#include "RecordingFileSystem.h"
#include "ScopedEnv.h"
#include "StalledFileSystem.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <thread>
#include <utility>

#include <unistd.h>

namespace {

using Ending = CFileOperationsJob::Ending;

// An operation on "a.pdf" (and, for the Trash, "b.pdf" and "c.pdf") in a
// folder, and whether the disk shows it done.
struct Operation {
    const char* name;
    std::function<std::unique_ptr<CFileOperationsJob>(const QString& folder)> make;
    std::function<bool(const QString& folder)> done;
};

void PrintTo(const Operation& operation, std::ostream* out)
{
    *out << operation.name;
}

const Operation kOperations[] = {
    {"NewFolder", [](const QString& folder) { return CFileOperationsJob::NewFolder(folder); },
     [](const QString& folder) { return QFileInfo(folder + QStringLiteral("/New Folder")).isDir(); }},
    {"Rename",
     [](const QString& folder) {
         return CFileOperationsJob::Rename(folder, QStringLiteral("a.pdf"), QStringLiteral("renamed.pdf"));
     },
     [](const QString& folder) {
         return QFileInfo::exists(folder + QStringLiteral("/renamed.pdf"))
                && !QFileInfo::exists(folder + QStringLiteral("/a.pdf"));
     }},
    {"MoveToTrash",
     [](const QString& folder) { return CFileOperationsJob::MoveToTrash({folder + QStringLiteral("/a.pdf")}); },
     [](const QString& folder) { return !QFileInfo::exists(folder + QStringLiteral("/a.pdf")); }},
};

std::string nameOf(const testing::TestParamInfo<Operation>& info)
{
    return info.param.name;
}

// Runs `job` until it says it waits for its disk; false when it ended first.
bool startAndWaitForTheDisk(CFileOperationsJob& job)
{
    QSignalSpy waiting(&job, &CFileOperationsJob::waitingForDisk);
    job.Start();
    return waitUntil([&] { return !waiting.isEmpty() || job.Ended(); }) && !waiting.isEmpty() && !job.Ended();
}

class DeadDiskOperationTest : public testing::TestWithParam<Operation>
{
protected:
    void SetUp() override
    {
        dead = StalledFileSystem::dead(mounts.makeDir(QStringLiteral("dead")), {QStringLiteral("a.pdf")});
        if (!dead->mounted())
            GTEST_SKIP() << dead->skipReason().toStdString();
        ASSERT_TRUE(dead->mountInThisThread()) << "the dead file system could not be mounted";
    }

    TempDir data; // the trash, were anything moved to it
    const ScopedEnv dataHome{"XDG_DATA_HOME", QFile::encodeName(data.path())};
    TempDir mounts;
    std::unique_ptr<StalledFileSystem> dead;
};

// Fault guarded: each was a look through the door that said "does not
// answer" after its bound and left the write to happen later; and every
// try stranded one more thread on the dead disk.
TEST_P(DeadDiskOperationTest, WaitsForTheDiskEndsOnCancelAndThenRefusesAtOnce)
{
    const std::unique_ptr<CFileOperationsJob> job = GetParam().make(dead->path());
    ASSERT_TRUE(startAndWaitForTheDisk(*job)) << "the job did not say it waits for the disk";
    job->Cancel();
    ASSERT_TRUE(waitUntil([&] { return job->Ended(); })) << "Cancel did not end the job";
    EXPECT_EQ(job->GetOutcome().ending, Ending::LeftToTheDisk);
    const QString told = CFileOperationsProgress::OutcomeText(*job);
    EXPECT_TRUE(told.contains(QStringLiteral("The disk %1 does not answer").arg(dead->path()))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("may still be"))) << told.toStdString();

    // While that write is held, the next is refused at once: nothing begun.
    const std::unique_ptr<CFileOperationsJob> next = GetParam().make(dead->path());
    next->Start();
    ASSERT_TRUE(waitUntil([&] { return next->Ended(); }));
    EXPECT_EQ(next->GetOutcome().ending, Ending::NotDone);
    EXPECT_EQ(next->GetOutcome().Reason, CBoundedPathQuery::NoAnswerText(dead->path()));
    EXPECT_EQ(next->GetOutcome().NotBegun.size(), next->StepCount());
}

INSTANTIATE_TEST_SUITE_P(Operations, DeadDiskOperationTest, testing::ValuesIn(kOperations), nameOf);

// A disk that stops answering for a while and then answers again.
class HeldDiskOperationTest : public testing::TestWithParam<Operation>
{
protected:
    void SetUp() override
    {
        QFile(backing.filePath(QStringLiteral("a.pdf"))).open(QIODevice::WriteOnly);
        disk = std::make_unique<RecordingFileSystem>(mounts.makeDir(QStringLiteral("disk")), backing.path());
        if (!disk->mounted())
            GTEST_SKIP() << disk->skipReason().toStdString();
    }
    void TearDown() override
    {
        if (disk)
            disk->setAnswering(true);
    }

    TempDir data;
    const ScopedEnv dataHome{"XDG_DATA_HOME", QFile::encodeName(data.path())};
    TempDir backing;
    TempDir mounts;
    std::unique_ptr<RecordingFileSystem> disk;
};

// Fault guarded: the user read "does not answer" and the write was then
// done all the same. A write held by its disk is waited for and reported
// as done once the disk has done it.
TEST_P(HeldDiskOperationTest, IsDoneWhenTheDiskAnswersAgainAndSaysSo)
{
    disk->setAnswering(false);
    const std::unique_ptr<CFileOperationsJob> job = GetParam().make(disk->path());
    ASSERT_TRUE(startAndWaitForTheDisk(*job)) << "the job did not say it waits for the disk";
    disk->setAnswering(true);
    ASSERT_TRUE(waitUntil([&] { return job->Ended(); }));
    EXPECT_EQ(job->GetOutcome().ending, Ending::Done) << job->GetOutcome().Reason.toStdString();
    EXPECT_EQ(CFileOperationsProgress::OutcomeText(*job), QString());
    EXPECT_TRUE(GetParam().done(backing.path()));
}

INSTANTIATE_TEST_SUITE_P(Operations, HeldDiskOperationTest, testing::ValuesIn(kOperations), nameOf);

class HeldTrashTest : public HeldDiskOperationTest
{
};

// A file reached through a link in a folder of another disk, its own disk
// not answering: the window waits for, and names, the disk the link leads
// to, which the window's thread knows without looking.
// Fault guarded: the disk was named by the path's text, the link's own
// disk, which answers.
TEST_F(HeldTrashTest, AWriteThroughALinkNamesTheDiskTheLinkLeadsTo)
{
    TempDir links;
    const QString link = links.filePath(QStringLiteral("into"));
    ASSERT_TRUE(QFile::link(disk->path(), link));
    ASSERT_NE(CBoundedPathQuery::VolumeRootOf(link), disk->path());
    disk->setAnswering(false);
    const std::unique_ptr<CFileOperationsJob> job = CFileOperationsJob::MoveToTrash({link + QStringLiteral("/a.pdf")});
    QSignalSpy waiting(job.get(), &CFileOperationsJob::waitingForDisk);
    job->Start();
    ASSERT_TRUE(waitUntil([&] { return !waiting.isEmpty() || job->Ended(); }));
    ASSERT_FALSE(waiting.isEmpty()) << "the job did not say it waits for the disk";
    EXPECT_EQ(waiting.first().at(1).toString(), disk->path());
    job->Cancel();
    ASSERT_TRUE(waitUntil([&] { return job->Ended(); }));
    EXPECT_EQ(job->GetOutcome().HeldPlace, disk->path());
    const QString told = CFileOperationsProgress::OutcomeText(*job);
    EXPECT_TRUE(told.contains(QStringLiteral("The disk %1 does not answer").arg(disk->path()))) << told.toStdString();
    disk->setAnswering(true);
}

// Cancel while the disk holds the first of three moves: the job ends at
// once; the first may still go, the other two stay, and once the disk
// answers that is what it shows.
TEST_F(HeldTrashTest, CancelLeavesTheHeldStepToTheDiskAndBeginsNoOther)
{
    for (const char* name : {"b.pdf", "c.pdf"})
        QFile(backing.filePath(QString::fromLatin1(name))).open(QIODevice::WriteOnly);
    QStringList begun;
    CFileOperationsJob::SetStepHookForTesting([&](const QString& path) { begun << path; });
    disk->setAnswering(false);
    const QString folder = disk->path();
    const QStringList paths{folder + QStringLiteral("/a.pdf"), folder + QStringLiteral("/b.pdf"),
                            folder + QStringLiteral("/c.pdf")};
    const std::unique_ptr<CFileOperationsJob> job = CFileOperationsJob::MoveToTrash(paths);
    ASSERT_TRUE(startAndWaitForTheDisk(*job));
    job->Cancel();
    ASSERT_TRUE(waitUntil([&] { return job->Ended(); }));
    const CFileOperationsJob::Outcome& outcome = job->GetOutcome();
    EXPECT_EQ(outcome.ending, Ending::LeftToTheDisk);
    EXPECT_EQ(outcome.HeldPath, paths[0]);
    EXPECT_EQ(outcome.NotBegun, paths.mid(1));
    const QString told = CFileOperationsProgress::OutcomeText(*job);
    EXPECT_TRUE(told.contains(paths[1]) && told.contains(paths[2])) << told.toStdString();
    disk->setAnswering(true);
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(backing.filePath(QStringLiteral("a.pdf"))); }));
    EXPECT_TRUE(QFileInfo::exists(backing.filePath(QStringLiteral("b.pdf"))));
    EXPECT_TRUE(QFileInfo::exists(backing.filePath(QStringLiteral("c.pdf"))));
    EXPECT_EQ(begun, paths.mid(0, 1));
    CFileOperationsJob::SetStepHookForTesting({});
}

// A disk that answers every request late, as a slow share does: the
// Trash of many files on it is waited for, file by file, and done.
// Fault guarded: a slow disk was called dead after 3 s while the move
// went on.
TEST_F(HeldDiskOperationTest, ASlowDiskIsWaitedForAndItsTrashDone)
{
    constexpr int kFiles = 12;
    QStringList paths;
    for (int i = 0; i < kFiles; ++i) {
        QFile(backing.filePath(QStringLiteral("%1.pdf").arg(i))).open(QIODevice::WriteOnly);
        paths << disk->path() + QStringLiteral("/%1.pdf").arg(i);
    }
    RecordingFileSystem* slow = disk.get();
    CFileOperationsJob::SetStepHookForTesting([slow, first = true](const QString&) mutable {
        if (std::exchange(first, false))
            slow->holdFrom(::gettid(), [](const RecordingFileSystem::Request&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                return QString();
            });
    });
    const std::unique_ptr<CFileOperationsJob> job = CFileOperationsJob::MoveToTrash(paths);
    int shown = 0;
    QObject::connect(job.get(), &CFileOperationsJob::progress, [&](int done, int, const QString&) { shown = done; });
    job->Start();
    const bool ended = waitUntil([&] { return job->Ended(); }, 4 * kEventWaitMs);
    slow->holdFrom(0, {});
    CFileOperationsJob::SetStepHookForTesting({});
    ASSERT_TRUE(ended);
    EXPECT_EQ(job->GetOutcome().ending, Ending::Done);
    EXPECT_EQ(job->GetOutcome().Moved, paths);
    EXPECT_EQ(CFileOperationsProgress::OutcomeText(*job), QString());
    EXPECT_EQ(shown, kFiles);
    EXPECT_EQ(QDir(backing.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.pdf")});
}

// Fault guarded: New Folder in the browser's folder shown "Not responding"
// froze the window for good.
TEST(DeadDiskBrowserTest, NewFolderInAFolderThatDoesNotAnswerSaysTheDiskDoesNotAnswer)
{
    TempDir mounts;
    auto dead = StalledFileSystem::dead(mounts.makeDir(QStringLiteral("dead")));
    if (!dead->mounted())
        GTEST_SKIP() << dead->skipReason().toStdString();
    ASSERT_TRUE(dead->mountInThisThread()) << "the dead file system could not be mounted";
    {
        // The dead folder is the home folder, where the browser starts.
        BrowserSandbox sandbox(dead->path());
        CFileBrowser browser;
        browser.List()->resize(800, 400);
        browser.List()->show();
        browser.Navigate(dead->path());
        ASSERT_TRUE(waitUntil([&] { return browser.Listing()->CurrentFolder() == dead->path(); }));
        browser.NewFolder();
        // Refused at once where the disk is known not to answer; else the
        // progress waits for it and the user cancels.
        ASSERT_TRUE(waitUntil([&] {
            const auto& running = browser.RunningOperations();
            if (!running.empty() && running.back()->Dialog()->isVisible())
                running.back()->Dialog()->cancel();
            return !sandbox.messages.isEmpty();
        }));
        ASSERT_EQ(sandbox.messages.size(), 1);
        const QString told = sandbox.messages.first();
        EXPECT_TRUE(told.startsWith(QStringLiteral("Can't create a new folder in \"%1\"").arg(dead->path())))
            << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("The disk %1 does not answer").arg(dead->path())))
            << told.toStdString();
    }
    dead.reset();
}

} // namespace
