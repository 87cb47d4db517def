// The real program told to end (SIGTERM, SIGINT, SIGHUP) while its GUI
// thread sits in the kernel on a mount whose server went away: here the
// start itself, where Qt looks for its plugins in a folder of
// QT_PLUGIN_PATH on that mount. The signal is taken all the same, and the
// forced end ends the program with the code a signal's end gives.
//
// The end shows first as the process ending (every thread told to go, the
// held one too); the process is gone, with its code, at the latest once the
// test lets the mount go.

#include "app/listmode/CListBuildExitStatus.h"
#include "EventWait.h"
#include "ProgramRun.h"
#include "StalledFileSystem.h"
#include "TempDir.h"

#include <QFile>
#include <QProcess>

#include <csignal>
#include <memory>

#include <gtest/gtest.h>

namespace {

// Whether the main thread of process `pid` waits in the kernel on FUSE.
bool mainThreadWaitsOnFuse(qint64 pid)
{
    QFile waitingIn(QStringLiteral("/proc/%1/task/%1/wchan").arg(pid));
    return waitingIn.open(QIODevice::ReadOnly) && waitingIn.readAll().startsWith("fuse_");
}

// Whether process `pid` is ending: its main thread has been told to go
// (SIGKILL pending, as the end of a process tells every thread), or it is gone.
bool processEnding(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return true;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("State:") && line.contains("zombie"))
            return true;
        if (line.startsWith("SigPnd:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) & (1ULL << (SIGKILL - 1))) != 0;
    }
    return false;
}

struct StuckGuiCase {
    const char* name;
    int signal;
    bool listMode; // a build from the file manager, else the main window
    int exitCode; // the code a signal's end gives
};

class SignalWithAStuckGuiThreadTest : public testing::TestWithParam<StuckGuiCase>
{
};

} // namespace

// Fault guarded: the kernel gave the signal to the GUI thread, held in the
// FUSE wait: the program died of it before it had taken the signals, and
// once it had, the signal waited behind the held thread and nothing ended
// the program (only SIGKILL did).
TEST_P(SignalWithAStuckGuiThreadTest, TheForcedEndEndsTheProgramWithItsCode)
{
    const StuckGuiCase& param = GetParam();
    TempDir folder;
    std::unique_ptr<StalledFileSystem> dead = StalledFileSystem::dead(folder.makeDir(QStringLiteral("dead")));
    if (!dead->mounted())
        GTEST_SKIP() << dead->skipReason().toStdString();
    ProgramRun run;
    run.SetEnvironmentValue(QStringLiteral("QT_PLUGIN_PATH"), dead->filePath(QStringLiteral("plugins")));
    // A thread held by the dead mount cannot be stopped for the leak check.
    run.SetEnvironmentValue(QStringLiteral("ASAN_OPTIONS"), run.Environment().value(QStringLiteral("ASAN_OPTIONS"))
                                                                + QStringLiteral(":detect_leaks=0"));
    TempDir photos;
    QStringList arguments;
    if (param.listMode)
        arguments = {QStringLiteral("VelmoraExt_ShlInvoke_FileList_AllToOne"),
                     ProgramRun::WritePhotosAndList(photos, 2, QStringLiteral("Album.pdf"))};

    QProcess program;
    program.setProcessEnvironment(run.Environment());
    dead->runPrivately(program, true);
    program.start(QStringLiteral(VELMORA_BINARY), arguments);
    ASSERT_TRUE(program.waitForStarted(kProgramHangMs));
    const qint64 pid = program.processId();
    ASSERT_TRUE(pollUntil([&] { return mainThreadWaitsOnFuse(pid); }, kProgramHangMs))
        << "the GUI thread never met the dead mount";

    ASSERT_EQ(::kill(pid_t(pid), param.signal), 0);
    const bool ending = pollUntil([&] { return processEnding(pid); }, kProgramHangMs);
    dead.reset(); // the held wait fails; the mount goes
    ASSERT_TRUE(program.waitForFinished(kProgramHangMs)) << "the program did not end once the mount had gone";
    EXPECT_TRUE(ending) << "the signal did not end the program while its GUI thread was held";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "the program died of the signal";
    EXPECT_EQ(program.exitCode(), param.exitCode) << program.readAllStandardError().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Signals, SignalWithAStuckGuiThreadTest,
    testing::Values(StuckGuiCase{"Sigterm", SIGTERM, false, 0}, StuckGuiCase{"Sigint", SIGINT, false, 0},
                    StuckGuiCase{"Sighup", SIGHUP, false, 0},
                    StuckGuiCase{"SigtermInAListBuild", SIGTERM, true, CListBuildExitStatus::kCancelled}),
    [](const testing::TestParamInfo<StuckGuiCase>& info) { return std::string(info.param.name); });
