// A paste from or into a folder on a disk that does not answer: a FUSE
// mount whose server went away, which only the test's own thread (and the
// threads it starts) meets, in a mount namespace of its own. Cancel ends
// the job though its worker waits on the disk, the source under way is
// named, and the job goes without waiting for the worker.

#include "browser/CPasteJob.h"
#include "BrowserFixture.h"
#include "platform/CUnfinishedWrites.h"
#include "platform/WindowThreadWaits.h"
#include "StalledFileSystem.h"
#include "TempDir.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct SilentPasteCase {
    const char* name;
    bool fromDeadDisk; // the source lies on the dead disk; else the folder pasted into
    bool move;
};

void PrintTo(const SilentPasteCase& c, std::ostream* out)
{
    *out << c.name;
}

class SilentPasteTest : public testing::TestWithParam<SilentPasteCase>
{
protected:
    void SetUp() override
    {
        dead = StalledFileSystem::dead(mounts.makeDir(QStringLiteral("dead")), {QStringLiteral("a.jpg")});
        if (!dead->mounted())
            GTEST_SKIP() << dead->skipReason().toStdString();
        ASSERT_TRUE(dead->mountInThisThread()) << "the dead file system could not be mounted";
    }

    void TearDown() override { dead.reset(); }

    TempDir live;
    TempDir mounts;
    std::unique_ptr<StalledFileSystem> dead;
};

} // namespace

// Fault guarded: the worker waited on the disk for good, Cancel did
// nothing, and the job's end joined the worker: closing the window left
// the process behind.
TEST_P(SilentPasteTest, CancelEndsTheJobAndTheJobGoesWithoutItsWorker)
{
    const SilentPasteCase& c = GetParam();
    const QString liveFile = live.writeFile(QStringLiteral("a.jpg"), QByteArray(64 * 1024, 'a'));
    const QString source = c.fromDeadDisk ? dead->filePath(QStringLiteral("a.jpg")) : liveFile;
    const QString folder = c.fromDeadDisk ? live.makeDir(QStringLiteral("into")) : dead->path();
    auto job = std::make_unique<CPasteJob>(QStringList{source}, folder, c.move);
    bool finished = false;
    QObject::connect(job.get(), &CPasteJob::finished, [&] { finished = true; });
    job->Start();
    ASSERT_TRUE(waitUntil([&] { return StalledFileSystem::waitsOnFuse(::getpid()); }))
        << "the paste never met the dead disk";

    job->Cancel();
    ASSERT_TRUE(waitUntil([&] { return finished; })) << "Cancel did not end the job";
    const CPasteJob::Result result = job->GetResult();
    EXPECT_TRUE(result.Cancelled);
    EXPECT_TRUE(result.Pasted.isEmpty()) << result.Pasted.join(u'|').toStdString();
    EXPECT_EQ(result.Failures,
              QStringList{source + QStringLiteral(": the paste was cancelled while it waited for the disk")});
    job.reset(); // returns: the worker is left to the disk
    EXPECT_EQ(QFileInfo(liveFile).size(), 64 * 1024) << "the source was touched";
    if (c.fromDeadDisk) {
        EXPECT_TRUE(live.fileNames(QStringLiteral("into")).isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Pastes, SilentPasteTest,
                         testing::Values(SilentPasteCase{"CopyFromADeadDisk", true, false},
                                         SilentPasteCase{"MoveFromADeadDisk", true, true},
                                         SilentPasteCase{"CopyIntoADeadDisk", false, false},
                                         SilentPasteCase{"MoveIntoADeadDisk", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Fault guarded: the window's end destroyed the job, which joined the
// worker held by the disk: the windows went and the process stayed for
// good. The job now waits only for a worker that is not stuck.
TEST_F(SilentPasteTest, AJobWhoseWorkerWaitsOnTheDiskGoesWithTheWindow)
{
    const QString source = live.writeFile(QStringLiteral("a.jpg"), QByteArray(1024, 'a'));
    auto job = std::make_unique<CPasteJob>(QStringList{source}, dead->path(), false);
    job->Start();
    ASSERT_TRUE(waitUntil([&] { return StalledFileSystem::waitsOnFuse(::getpid()); }))
        << "the paste never met the dead disk";
    job.reset(); // returns once the worker is known stuck
    EXPECT_EQ(QFileInfo(source).size(), 1024);
}

// Fault guarded: a named pipe inside a copied folder failed the copy of the
// whole folder, which was then left out.
TEST(CPasteJobTest, APipeInsideACopiedFolderIsNamedAndTheRestIsCopied)
{
    TempDir from;
    TempDir into;
    from.writeFile(QStringLiteral("Album/a.jpg"), "jpeg");
    from.writeFile(QStringLiteral("Album/sub/b.jpg"), "more");
    const QString pipe = from.filePath(QStringLiteral("Album/sub/pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    CPasteJob job({from.filePath(QStringLiteral("Album"))}, into.path(), false);
    bool finished = false;
    QObject::connect(&job, &CPasteJob::finished, [&] { finished = true; });
    job.Start();
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    const CPasteJob::Result& result = job.GetResult();
    EXPECT_EQ(result.Pasted, QStringList{QStringLiteral("Album")});
    EXPECT_EQ(result.Failures, QStringList{pipe + QStringLiteral(": not a regular file, folder or link")});
    EXPECT_FALSE(result.Cancelled);
    EXPECT_EQ(readFileBytes(into.filePath(QStringLiteral("Album/a.jpg"))), QByteArray("jpeg"));
    EXPECT_EQ(readFileBytes(into.filePath(QStringLiteral("Album/sub/b.jpg"))), QByteArray("more"));
    EXPECT_FALSE(QFileInfo::exists(into.filePath(QStringLiteral("Album/sub/pipe"))));
}

namespace {

// Pastes a folder and ends the program (CUnfinishedWrites::RemoveAll) while
// its copy is half made; whether nothing of it stays, and the source does.
bool hiddenCopyGoesAtTheEnd()
{
    TempDir from;
    TempDir into;
    from.writeFile(QStringLiteral("Album/a.jpg"), "first");
    from.writeFile(QStringLiteral("Album/inner/b.jpg"), "second");
    QStringList seenAtTheEnd;
    CPasteJob::SetEntryHookForTesting([&](const QString& path) {
        if (path != from.filePath(QStringLiteral("Album/inner/b.jpg")))
            return;
        seenAtTheEnd = QDir(into.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        CUnfinishedWrites::RemoveAll();
    });
    const CPasteJob::Result result = paste({from.filePath(QStringLiteral("Album"))}, into.path(), false);
    CPasteJob::SetEntryHookForTesting({});
    const QStringList left = QDir(into.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    std::fprintf(stderr, "at the end: %s; afterwards: %s\n", qPrintable(seenAtTheEnd.join(u' ')),
                 qPrintable(left.join(u' ')));
    return seenAtTheEnd.size() == 1 && seenAtTheEnd.first().startsWith(QStringLiteral(".Album.part-"))
           && result.Pasted.isEmpty() && left.isEmpty()
           && readFileBytes(from.filePath(QStringLiteral("Album/inner/b.jpg"))) == QByteArray("second");
}

} // namespace

// Fault guarded: the hidden copy of a folder being pasted was not noted as
// unfinished, and the program's end removed only files: a paste stopped by
// the end left ".NAME.part-PID-N" with half of the folder in the user's
// folder. The end is the process's own, so it runs in a process of its own.
TEST(CPasteJobDeathTest, AHiddenCopyLeftAtTheProgramsEndIsRemovedWithWhatItHolds)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(hiddenCopyGoesAtTheEnd() ? 0 : 1), testing::ExitedWithCode(0), "");
}

// Fault guarded: the window's thread, taking apart a paste that had ended
// (as the browser does from its finished() signal), waited on the worker
// that had sent that end.
TEST(CPasteJobEndTest, AnEndedPasteGoesWithoutAWaitOnItsWorker)
{
    struct CheckOn {
        explicit CheckOn(QList<QByteArray>& reports)
        {
            WindowThreadWaits::SetCheckForTesting(true);
            WindowThreadWaits::SetReportWatchForTesting([&reports](const QByteArray& report) { reports << report; });
        }
        ~CheckOn()
        {
            WindowThreadWaits::SetReportWatchForTesting(nullptr);
            WindowThreadWaits::SetCheckForTesting(false);
        }
    };
    TempDir from;
    TempDir into;
    const QString file = from.writeFile(QStringLiteral("a.jpg"), QByteArray(1024, 'a'));
    QList<QByteArray> reports;
    const CheckOn check(reports);
    auto job = std::make_unique<CPasteJob>(QStringList{file}, into.path(), false);
    QEventLoop loop; // the window's loop, which the check watches
    QObject::connect(job.get(), &CPasteJob::finished, &loop, [&] {
        job.reset();
        loop.quit();
    });
    QTimer::singleShot(0, &loop, [&] { job->Start(); });
    QTimer::singleShot(kEventWaitMs, &loop, &QEventLoop::quit); // a hang
    loop.exec();
    ASSERT_FALSE(job) << "the paste never ended";
    EXPECT_TRUE(QFileInfo::exists(into.filePath(QStringLiteral("a.jpg"))));
    EXPECT_TRUE(reports.isEmpty()) << reports.join('\n').toStdString();
}
