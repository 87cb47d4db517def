// The real program with its settings folder (XDG_CONFIG_HOME) on a disk
// that does not answer: a FUSE mount whose server went away, in a mount
// namespace of the program's own. It starts with the default settings,
// says once why, does its work and ends without saving over the file it
// cannot reach.

#include "EventWait.h"
#include "ProgramRun.h"
#include "StalledFileSystem.h"
#include "TempDir.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <ostream>

namespace {

struct StartCase {
    const char* name;
    bool listBuild; // an "All to One" build from a list file, else the main window
};

void PrintTo(const StartCase& start, std::ostream* out)
{
    *out << start.name;
}

class DeadSettingsFolderRunTest : public testing::TestWithParam<StartCase>
{
};

} // namespace

// Fault guarded: the start read the settings folder on the GUI thread, and
// Qt's own start looked into it too: no window ever appeared, and a list
// build never ended.
TEST_P(DeadSettingsFolderRunTest, TheProgramStartsWithTheDefaultsSaysWhyOnceAndEnds)
{
    TempDir folder;
    const std::unique_ptr<StalledFileSystem> dead = StalledFileSystem::dead(folder.makeDir(QStringLiteral("config")));
    if (!dead->mounted())
        GTEST_SKIP() << dead->skipReason().toStdString();
    TempDir photos;
    const QString list = ProgramRun::WritePhotosAndList(photos, 2, QStringLiteral("Album.pdf"));
    ProgramRun run;
    run.SetEnvironmentValue(QStringLiteral("XDG_CONFIG_HOME"), dead->path());
    if (!GetParam().listBuild)
        run.SetEnvironmentValue(QStringLiteral("VELMORA_QUIT_WHEN_STARTED"), QStringLiteral("1"));
    run.SetEnvironmentValue(QStringLiteral("VELMORA_MESSAGES_TO_STDERR"), QStringLiteral("1"));
    // A thread held by the dead mount cannot be stopped for the leak
    // check at the end, which would then wait for it.
    run.SetEnvironmentValue(QStringLiteral("ASAN_OPTIONS"), run.Environment().value(QStringLiteral("ASAN_OPTIONS"))
                                                                + QStringLiteral(":detect_leaks=0"));
    QProcess program;
    dead->runPrivately(program, true);
    program.setProcessEnvironment(run.Environment());
    program.setWorkingDirectory(photos.path());
    if (GetParam().listBuild)
        program.start(QStringLiteral(VELMORA_BINARY), {QStringLiteral("VelmoraExt_ShlInvoke_FileList_AllToOne"), list});
    else
        program.start(QStringLiteral(VELMORA_BINARY), {});
    ASSERT_TRUE(program.waitForStarted());
    const bool ended = program.waitForFinished(kProgramHangMs);
    if (!ended)
        ProgramRun::EndsWithin(program, 0);
    ASSERT_TRUE(ended) << "the program never ended";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    const QString told = QString::fromLocal8Bit(program.readAllStandardError());
    const QString why = QStringLiteral("could not be read: the disk %1 does not answer.").arg(dead->path());
    EXPECT_EQ(told.count(why), 1) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("could not be saved"))) << told.toStdString();
    if (GetParam().listBuild) {
        EXPECT_TRUE(QFile::exists(photos.filePath(QStringLiteral("Album.pdf")))) << told.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Starts, DeadSettingsFolderRunTest,
                         testing::Values(StartCase{"MainWindow", false}, StartCase{"ListBuild", true}),
                         [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

// Fault guarded: the start waited for the settings folder's disk with the
// window's thread asleep, deaf to a termination signal: the watchdog had to
// end the program by force, or the window showed after the user asked it
// to end.
TEST(DeadSettingsFolderSignalTest, ASignalWhileTheStartWaitsForTheDiskEndsTheProgramBeforeAnyWindow)
{
    TempDir folder;
    const std::unique_ptr<StalledFileSystem> dead = StalledFileSystem::dead(folder.makeDir(QStringLiteral("config")));
    if (!dead->mounted())
        GTEST_SKIP() << dead->skipReason().toStdString();
    ProgramRun run;
    run.SetEnvironmentValue(QStringLiteral("XDG_CONFIG_HOME"), dead->path());
    run.SetEnvironmentValue(QStringLiteral("VELMORA_START_TIMES"), QStringLiteral("1"));
    run.SetEnvironmentValue(QStringLiteral("ASAN_OPTIONS"), run.Environment().value(QStringLiteral("ASAN_OPTIONS"))
                                                                + QStringLiteral(":detect_leaks=0"));
    QProcess program;
    dead->runPrivately(program, true);
    program.setProcessEnvironment(run.Environment());
    program.setReadChannel(QProcess::StandardError);
    program.start(QStringLiteral(VELMORA_BINARY), {});
    ASSERT_TRUE(program.waitForStarted());
    // From here the program reads its profile, hearing signals.
    QString told;
    while (!told.contains(QStringLiteral("application object made")) && program.waitForReadyRead(kProgramHangMs))
        told += QString::fromLocal8Bit(program.readAllStandardError());
    ASSERT_TRUE(told.contains(QStringLiteral("application object made"))) << told.toStdString();
    ::kill(pid_t(program.processId()), SIGTERM);
    const bool ended = program.waitForFinished(kProgramHangMs);
    if (!ended)
        ProgramRun::EndsWithin(program, 0);
    ASSERT_TRUE(ended) << "the program never ended";
    told += QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    // Ended by the signal's own path, not by force, and before the window.
    EXPECT_TRUE(told.contains(QStringLiteral("start ended by a signal"))) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("application set up"))) << told.toStdString();
}
