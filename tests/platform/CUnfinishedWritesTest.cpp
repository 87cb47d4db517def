#include "platform/CUnfinishedWrites.h"

#include "EventWait.h"
#include "platform/CBoundedCall.h"
#include "RecordingFileSystem.h"
#include "TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

int openFolder(const QString& path)
{
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

} // namespace

// The forced end removes the temporary files still noted while one of them
// lies on a disk that stopped answering; the last save then notes and
// forgets its own file in the healthy config folder. (RemoveAll ends the
// noting for the process: ctest runs each test in a process of its own.)
// Fault guarded: RemoveAll held its lock until every removal returned, so
// the last save's Note waited for good behind the dead disk: the profile
// was not saved and its hidden file stayed in the healthy folder.
TEST(CUnfinishedWritesTest, ARemovalHeldByItsDiskHoldsUpNoOtherCall)
{
    TempDir dir;
    RecordingFileSystem disk(dir.makeDir(QStringLiteral("nas")), dir.makeDir(QStringLiteral("backing")));
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    const int deadFolder = openFolder(disk.path());
    const int healthyFolder = openFolder(dir.makeDir(QStringLiteral("config")));
    ASSERT_GE(deadFolder, 0);
    ASSERT_GE(healthyFolder, 0);
    dir.writeFile(QStringLiteral("backing/.report.pdf.part"), "half");
    dir.writeFile(QStringLiteral("config/.velmora-AAAAAAAA"), "half");
    CUnfinishedWrites::Note(deadFolder, ".report.pdf.part");
    CUnfinishedWrites::Note(healthyFolder, ".velmora-AAAAAAAA");
    disk.setAnswering(false);
    const int mark = disk.count();

    const std::optional<CBoundedCall::Running> removal = CBoundedCall::Start(CUnfinishedWrites::RemoveAll);
    ASSERT_TRUE(removal);
    ASSERT_TRUE(pollUntil([&] { return !disk.requestsSince(mark).empty(); })) << "the removal never reached the disk";
    EXPECT_TRUE(pollUntil([&] { return dir.fileNames(QStringLiteral("config")).isEmpty(); }))
        << "the healthy folder's file waited for the dead disk";
    // The last save's own file, noted and forgotten while the removal waits.
    EXPECT_TRUE(CBoundedCall::RunWithin(
        [healthyFolder] {
            CUnfinishedWrites::Note(healthyFolder, ".velmora-BBBBBBBB");
            CUnfinishedWrites::Forget(healthyFolder, ".velmora-BBBBBBBB");
            CUnfinishedWrites::ForgetFolder(healthyFolder);
        },
        kEventWaitMs))
        << "a call waited on the removal held by the dead disk";
    // The folder may be closed while its removal waits: the removal has its own.
    ::close(deadFolder);
    EXPECT_FALSE(removal->Ended());
    disk.setAnswering(true);
    EXPECT_TRUE(removal->WaitWithin(kEventWaitMs));
    EXPECT_TRUE(dir.fileNames(QStringLiteral("backing")).isEmpty());
    ::close(healthyFolder);
}
