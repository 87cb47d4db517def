// The real program told to end (SIGTERM) while its build's worker sits in
// the kernel, in a read of a network mount whose server stopped answering,
// or in a write to a disk that stopped answering: the program ends all the
// same, with the code of a build told to end, and leaves no temporary file
// of its own in the user's folder.
//
// A FUSE server that has taken a read and never answers holds the reading
// thread even against SIGKILL: the kernel lets the process go only once the
// mount answers or goes. So the end shows as the program's main thread
// ending while the read is still held; the process is gone, with its code,
// once the test lets the mount go.

#include "app/listmode/CListBuildExitStatus.h"
#include "EventWait.h"
#include "ImageFixtures.h"
#include "PdfCheck.h"
#include "PrivateMountNamespace.h"
#include "ProgramRun.h"
#include "SpawnedProgram.h"
#include "StalledFileSystem.h"
#include "TempDir.h"

#include <QFile>
#include <QRegularExpression>

#include <chrono>
#include <csignal>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

namespace {

struct StuckRun {
    QString skip;
    bool readHeld = false;
    bool mainThreadEnded = false;
    bool ended = false;
    int exitCode = -1;
    int endSignal = 0;
};

// Whether the main thread of process `pid` has ended (the process is a
// zombie, or waits for a thread the kernel holds), waiting up to `ms`.
bool mainThreadEnds(pid_t pid, int ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray fields = stat.readAll();
        const qsizetype name = fields.lastIndexOf(')');
        if (name < 0 || fields.mid(name + 2, 1) == "Z")
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

} // namespace

// Fault guarded: the program waited for the worker, which never came back
// from the read: SIGTERM did nothing, and only SIGKILL ended it.
TEST(SignalWithAStuckWorkerTest, SigtermEndsTheProgramWhileAReadNeverAnswers)
{
    ProgramRun run;
    run.SetEnvironmentValue(QStringLiteral("VELMORA_MESSAGES_TO_STDERR"), QStringLiteral("1"));
    TempDir photos;
    ASSERT_TRUE(ImageFixtures::pattern(64, 48, 1).save(photos.filePath(QStringLiteral("a.png")), "PNG"));
    TempDir share;
    const QString mountPoint = share.makeDir(QStringLiteral("share"));
    const QByteArray list = "<Velmora List 2>\r\n<Current Folder>\r\n" + QFile::encodeName(photos.path())
                            + "\r\n<Destination PDF File>\r\nAlbum.pdf\r\n<Current Selected Files>\r\na.png\r\n"
                            + QFile::encodeName(mountPoint) + "/b.png\r\n";
    TempDir listDir;
    SpawnedProgram::Options options;
    options.environment = run.Environment().toStringList();
    options.errorFile = listDir.filePath(QStringLiteral("stderr"));
    const QStringList arguments{QStringLiteral("VelmoraExt_ShlInvoke_FileList_AllToOne"),
                                listDir.writeFile(QStringLiteral("list.txt"), list)};

    StuckRun outcome;
    const QString namespaceSkip = PrivateMountNamespace::run([&] {
        std::optional<StalledFileSystem> stalled(std::in_place, mountPoint, QStringList{QStringLiteral("b.png")});
        if (!stalled->mounted()) {
            outcome.skip = stalled->skipReason();
            return;
        }
        SpawnedProgram program(QStringLiteral(VELMORA_BINARY), arguments, options);
        if (!program.started())
            return;
        outcome.readHeld = stalled->waitForHeldRead(kProgramHangMs);
        if (!outcome.readHeld)
            return;
        ::kill(program.pid(), SIGTERM);
        outcome.mainThreadEnded = mainThreadEnds(program.pid(), kProgramHangMs);
        stalled.reset(); // the held read fails; the mount goes
        outcome.ended = program.waitForEnd(kProgramHangMs);
        outcome.exitCode = program.exitCode();
        outcome.endSignal = program.endSignal();
    });
    if (!namespaceSkip.isEmpty())
        GTEST_SKIP() << namespaceSkip.toStdString();
    if (!outcome.skip.isEmpty())
        GTEST_SKIP() << outcome.skip.toStdString();
    const std::string said = readFileBytes(options.errorFile).toStdString();
    ASSERT_TRUE(outcome.readHeld) << "the build never read the stalled source: " << said;
    EXPECT_TRUE(outcome.mainThreadEnded) << "SIGTERM did not end the program";
    ASSERT_TRUE(outcome.ended) << "the program did not end once the mount had gone";
    EXPECT_EQ(outcome.endSignal, 0) << said;
    EXPECT_EQ(outcome.exitCode, CListBuildExitStatus::kCancelled) << said;
    // Nothing half-written is left beside the sources.
    for (const QString& name : photos.fileNames()) {
        if (name == QStringLiteral("a.png"))
            continue;
        QString report;
        EXPECT_TRUE(PdfCheck::qpdfCheck(photos.filePath(name), &report)) << name.toStdString() << report.toStdString();
    }
}

namespace {

struct TemporaryFileCase {
    const char* name;
    int signal;
};

class ForcedEndTemporaryFileTest : public testing::TestWithParam<TemporaryFileCase>
{
};

// The hidden temporary files of ours in `folder`.
QStringList temporaryFilesIn(const TempDir& folder)
{
    return folder.fileNames().filter(QRegularExpression(QStringLiteral("^\\..*\\.tmp$")));
}

} // namespace

// The destination's folder makes no file without a name (as on FUSE or a
// network share), so the PDF being written has a hidden temporary name
// beside the sources, and its disk stops answering in the middle of the
// write: the worker is held, and only the forced end ends the program.
// Fault guarded: the forced end left the half-written temporary file, of
// megabytes, in the user's folder.
TEST_P(ForcedEndTemporaryFileTest, LeavesNoTemporaryFileInTheUsersFolder)
{
    ProgramRun run;
    run.SetEnvironmentValue(QStringLiteral("VELMORA_MESSAGES_TO_STDERR"), QStringLiteral("1"));
    run.SetEnvironmentValue(QStringLiteral("LD_PRELOAD"), QStringLiteral(VELMORA_NO_UNNAMED_FILES_LIBRARY));
    run.SetEnvironmentValue(QStringLiteral("VELMORA_TEST_STALL_TEMPORARY_WRITES"), QStringLiteral("1"));
    // The preloaded library comes before the sanitizers' runtime; the held
    // worker cannot be stopped for the leak check.
    run.SetEnvironmentValue(QStringLiteral("ASAN_OPTIONS"),
                            run.Environment().value(QStringLiteral("ASAN_OPTIONS"))
                                + QStringLiteral(":verify_asan_link_order=0:detect_leaks=0"));
    TempDir photos;
    for (const char* name : {"a.jpg", "b.jpg"})
        ASSERT_TRUE(ImageFixtures::writeImage(photos.filePath(QString::fromLatin1(name)),
                                              ImageFixtures::pattern(2400, 1800, 1), "JPEG", 95));
    const QByteArray list =
        "<Velmora List 2>\r\n<Current Folder>\r\n" + QFile::encodeName(photos.path())
        + "\r\n<Destination PDF File>\r\nAlbum.pdf\r\n<Current Selected Files>\r\na.jpg\r\nb.jpg\r\n";
    TempDir listDir;
    SpawnedProgram::Options options;
    options.environment = run.Environment().toStringList();
    options.errorFile = listDir.filePath(QStringLiteral("stderr"));
    SpawnedProgram program(
        QStringLiteral(VELMORA_BINARY),
        {QStringLiteral("VelmoraExt_ShlInvoke_FileList_AllToOne"), listDir.writeFile(QStringLiteral("list.txt"), list)},
        options);
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(pollUntil([&] { return !temporaryFilesIn(photos).isEmpty(); }, kProgramHangMs))
        << "no temporary file was written: " << readFileBytes(options.errorFile).toStdString();

    ASSERT_EQ(::kill(program.pid(), GetParam().signal), 0);
    ASSERT_TRUE(program.waitForEnd(kProgramHangMs)) << "the signal did not end the program";
    const std::string said = readFileBytes(options.errorFile).toStdString();
    EXPECT_EQ(program.endSignal(), 0) << said;
    EXPECT_EQ(program.exitCode(), CListBuildExitStatus::kCancelled) << said;
    EXPECT_TRUE(temporaryFilesIn(photos).isEmpty())
        << "left in the user's folder: " << temporaryFilesIn(photos).join(u',').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Signals, ForcedEndTemporaryFileTest,
                         testing::Values(TemporaryFileCase{"Sigterm", SIGTERM}, TemporaryFileCase{"Sigint", SIGINT},
                                         TemporaryFileCase{"Sighup", SIGHUP}),
                         [](const testing::TestParamInfo<TemporaryFileCase>& info) {
                             return std::string(info.param.name);
                         });
