// velmora-list as the file manager and a terminal run it: told to end (the
// terminal closed, Ctrl+C), it ends the build with the program and leaves no
// list file; it runs no program but the one installed beside it; and
// started with its output and error closed, it builds as it would with them.

#include "app/listmode/CListBuildExitStatus.h"
#include "EventWait.h"
#include "ImageFixtures.h"
#include "PdfCheck.h"
#include "PrivateMountNamespace.h"
#include "ProgramRun.h"
#include "SparsePdf.h"
#include "SpawnedProgram.h"
#include "TempDir.h"
#include "UserInput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/mount.h>

#include <gtest/gtest.h>

namespace {

QStringList listFilesIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("velmora-list-*")}, QDir::AllEntries | QDir::System | QDir::Hidden);
}

// The program velmora-list started, or 0 while there is none.
pid_t childOf(pid_t parent)
{
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(parent));
    if (!children.open(QIODevice::ReadOnly))
        return 0;
    return pid_t(children.readAll().trimmed().split(' ').first().toLongLong());
}

SpawnedProgram::Options optionsIn(const ProgramRun& run, const QString& workingDir)
{
    SpawnedProgram::Options options;
    options.workingDir = workingDir;
    options.environment = run.Environment().toStringList();
    return options;
}

struct LauncherSignalCase {
    const char* name;
    int signal;
    bool toGroup; // to the process group, as a closed terminal sends it; else to velmora-list alone
};

class ListLauncherSignalTest : public testing::TestWithParam<LauncherSignalCase>
{
};

} // namespace

// The signal comes while the program makes the page of a large source.
// Fault guarded: velmora-list died of the signal at once (status 129, 130
// or 143), its list file stayed in the runtime folder, and the program it
// started, when the signal was for velmora-list alone, went on writing.
TEST_P(ListLauncherSignalTest, TheProgramEndsItsBuildAndTheListFileGoes)
{
    ProgramRun run;
    TempDir photos;
    const QStringList sources{QStringLiteral("a.png"), QStringLiteral("huge.pdf"), QStringLiteral("c.png")};
    ASSERT_TRUE(ImageFixtures::pattern(64, 48, 1).save(photos.filePath(sources[0]), "PNG"));
    ASSERT_TRUE(SparsePdf::write(photos.filePath(sources[1]).toStdString(), std::uint64_t(1) << 30));
    ASSERT_TRUE(ImageFixtures::pattern(64, 48, 2).save(photos.filePath(sources[2]), "PNG"));
    SpawnedProgram::Options options = optionsIn(run, photos.path());
    options.ownGroup = true;
    SpawnedProgram launcher(QStringLiteral(VELMORA_LIST_BINARY), QStringList{QStringLiteral("all-to-one")} + sources,
                            options);
    ASSERT_TRUE(launcher.started());

    // The program holds the large source open: it is inside its page, which
    // takes it tens of seconds.
    const QString huge = QFileInfo(photos.filePath(sources[1])).canonicalFilePath();
    pid_t program = 0;
    ASSERT_TRUE(UserInput::waitFor(
        [&] {
            program = childOf(launcher.pid());
            return program > 0 && ProgramRun::HoldsOpen(program, huge);
        },
        kProgramHangMs))
        << "the large page was not begun";
    ASSERT_EQ(listFilesIn(run.RuntimeDir()).size(), 1) << "no list file while the build runs";

    ASSERT_EQ(::kill(GetParam().toGroup ? -launcher.pid() : launcher.pid(), GetParam().signal), 0);
    ASSERT_TRUE(launcher.waitForEnd(kProgramHangMs)) << "velmora-list did not end";
    EXPECT_EQ(launcher.endSignal(), 0) << "velmora-list died of the signal";
    EXPECT_EQ(launcher.exitCode(), CListBuildExitStatus::kCancelled);
    EXPECT_NE(::kill(program, 0), 0) << "the program still runs";
    EXPECT_TRUE(listFilesIn(run.RuntimeDir()).isEmpty())
        << "left in the runtime folder: " << listFilesIn(run.RuntimeDir()).join(u',').toStdString();
    // What the program placed before the signal is kept, whole.
    QStringList left = photos.fileNames();
    for (const QString& name : sources)
        left.removeAll(name);
    ASSERT_EQ(left.size(), 1) << left.join(u',').toStdString();
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(photos.filePath(left.first()), &report)) << report.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Signals, ListLauncherSignalTest,
                         testing::Values(LauncherSignalCase{"SighupToTheGroup", SIGHUP, true},
                                         LauncherSignalCase{"SigintToTheGroup", SIGINT, true},
                                         LauncherSignalCase{"SigtermToTheGroup", SIGTERM, true},
                                         LauncherSignalCase{"SigtermToTheLauncherAlone", SIGTERM, false}),
                         [](const testing::TestParamInfo<LauncherSignalCase>& info) {
                             return std::string(info.param.name);
                         });

// Without /proc velmora-list cannot tell where it is installed: it runs
// nothing, says why and ends with 1, even with a program named velmora in
// the folder of the selected files.
// Fault guarded: it ran ./velmora from the working folder (user data) with
// the list, and passed on its code 0 as a good build.
TEST(ListLauncherWithoutProcTest, RunsNoProgramFromTheWorkingFolder)
{
    ProgramRun run;
    TempDir photos;
    ASSERT_TRUE(ImageFixtures::pattern(64, 48, 1).save(photos.filePath(QStringLiteral("a.png")), "PNG"));
    const QString ran = photos.filePath(QStringLiteral("ran"));
    const QString planted =
        photos.writeFile(QStringLiteral("velmora"), "#!/bin/sh\n: > '" + QFile::encodeName(ran) + "'\nexit 0\n");
    ASSERT_TRUE(QFile::setPermissions(planted, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    TempDir logs;
    // The leak checker of a sanitized build cannot look at the threads without /proc.
    run.SetEnvironmentValue(QStringLiteral("ASAN_OPTIONS"), run.Environment().value(QStringLiteral("ASAN_OPTIONS"))
                                                                + QStringLiteral(":detect_leaks=0"));
    SpawnedProgram::Options options = optionsIn(run, photos.path());
    options.errorFile = logs.filePath(QStringLiteral("stderr"));

    int exitCode = -2;
    QString mountError;
    const QString skip = PrivateMountNamespace::run([&] {
        if (::mount("none", "/proc", "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, "size=16k") != 0) {
            mountError = QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        SpawnedProgram launcher(QStringLiteral(VELMORA_LIST_BINARY),
                                {QStringLiteral("one-to-one"), QStringLiteral("a.png")}, options);
        if (launcher.started() && launcher.waitForEnd(kProgramHangMs))
            exitCode = launcher.endSignal() == 0 ? launcher.exitCode() : 128 + launcher.endSignal();
    });
    if (!skip.isEmpty())
        GTEST_SKIP() << skip.toStdString();
    if (!mountError.isEmpty())
        GTEST_SKIP() << "cannot hide /proc in the mount namespace: " << mountError.toStdString();
    const QString said = QString::fromLocal8Bit(readFileBytes(options.errorFile));
    EXPECT_EQ(exitCode, CListBuildExitStatus::kNothingBuilt) << said.toStdString();
    EXPECT_FALSE(QFileInfo::exists(ran)) << "the program in the working folder was run";
    EXPECT_TRUE(said.contains(QStringLiteral("/proc/self/exe"))) << said.toStdString();
    EXPECT_TRUE(photos.fileNames().filter(QStringLiteral(".pdf")).isEmpty());
}

namespace {

struct ClosedOutputsCase {
    const char* name;
    bool throughLauncher; // velmora-list, else the program with a list file
    QList<int> closed;
};

class StartedWithOutputsClosedTest : public testing::TestWithParam<ClosedOutputsCase>
{
};

} // namespace

// Fault guarded: the program made its termination socket on 1 or 2, and the
// first warning written to standard error (or output) read as a
// termination request: the build ended at once with code 4 and no PDF.
TEST_P(StartedWithOutputsClosedTest, BuildsEveryImage)
{
    ProgramRun run;
    TempDir photos;
    QStringList sources;
    for (int k = 0; k < 6; ++k) {
        sources << QStringLiteral("b%1.png").arg(k);
        ASSERT_TRUE(ImageFixtures::pattern(1600, 1200, k + 1).save(photos.filePath(sources.last()), "PNG"));
    }
    QString program = QStringLiteral(VELMORA_LIST_BINARY);
    QStringList arguments = QStringList{QStringLiteral("all-to-one")} + sources;
    if (!GetParam().throughLauncher) {
        QByteArray list = "<Current Folder>\r\n" + QFile::encodeName(photos.path())
                          + "\r\n<Destination PDF File>\r\nAlbum.pdf\r\n<Current Selected Files>\r\n";
        for (const QString& name : sources)
            list += QFile::encodeName(name) + "\r\n";
        program = QStringLiteral(VELMORA_BINARY);
        arguments = QStringList{QStringLiteral("VelmoraExt_ShlInvoke_FileList_AllToOne"),
                                photos.writeFile(QStringLiteral("list.txt"), list)};
    }
    SpawnedProgram::Options options = optionsIn(run, photos.path());
    options.closed = GetParam().closed;
    SpawnedProgram started(program, arguments, options);
    ASSERT_TRUE(started.started());
    ASSERT_TRUE(started.waitForEnd(kProgramHangMs)) << "the build did not end";
    EXPECT_EQ(started.endSignal(), 0);
    EXPECT_EQ(started.exitCode(), CListBuildExitStatus::kAllBuilt);
    const QStringList pdfs = photos.fileNames().filter(QStringLiteral(".pdf"));
    ASSERT_EQ(pdfs.size(), 1) << photos.fileNames().join(u',').toStdString();
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(photos.filePath(pdfs.first()), &report)) << report.toStdString();
    EXPECT_EQ(PdfCheck::pageCount(photos.filePath(pdfs.first())), int(sources.size()));
}

INSTANTIATE_TEST_SUITE_P(Starts, StartedWithOutputsClosedTest,
                         testing::Values(ClosedOutputsCase{"ThroughVelmoraListOutputAndErrorClosed", true, {1, 2}},
                                         ClosedOutputsCase{"ThroughVelmoraListErrorClosed", true, {2}},
                                         ClosedOutputsCase{"ProgramOutputAndErrorClosed", false, {1, 2}},
                                         ClosedOutputsCase{"ProgramErrorClosed", false, {2}},
                                         ClosedOutputsCase{"ProgramEveryStandardDescriptorClosed", false, {0, 1, 2}}),
                         [](const testing::TestParamInfo<ClosedOutputsCase>& info) {
                             return std::string(info.param.name);
                         });

namespace {

// velmora-list copied into a folder of its own, beside a stand-in for the
// program that does what a test needs: it starts whatever lies beside it.
class LauncherWithStandIn
{
public:
    explicit LauncherWithStandIn(const QByteArray& standInScript)
    {
        m_launcher = m_dir.filePath(QStringLiteral("velmora-list"));
        QFile::copy(QStringLiteral(VELMORA_LIST_BINARY), m_launcher);
        const QString standIn = m_dir.writeFile(QStringLiteral("velmora"), "#!/bin/sh\n" + standInScript);
        for (const QString& program : {m_launcher, standIn})
            QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString launcher() const { return m_launcher; }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    TempDir m_dir;
    QString m_launcher;
};

// Whether process `pid` has ended (gone, or a zombie nobody reaped yet).
bool processGone(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray fields = stat.readAll();
    const qsizetype name = fields.lastIndexOf(')');
    return name >= 0 && fields.mid(name + 2, 1) == "Z";
}

struct ProgramEndCase {
    const char* name;
    const char* signal; // what ends the stand-in, as kill -s names it
    int exitCode;
};

class ListLauncherProgramEndTest : public testing::TestWithParam<ProgramEndCase>
{
};

struct EarlySignalCase {
    const char* name;
    int signal;
};

class ListLauncherEarlySignalTest : public testing::TestWithParam<EarlySignalCase>
{
};

struct GoneFolderCase {
    const char* name;
    bool absoluteName;
    int exitCode;
};

class ListLauncherGoneFolderTest : public testing::TestWithParam<GoneFolderCase>
{
};

} // namespace

// A termination signal that ends the program before it takes its signals
// (its first instants) is a build told to end; any other signal that ends
// it is told as a shell tells it.
// Fault guarded: Ctrl+C or a closed terminal in the first instants of a
// build gave 130 or 129 instead of the code of a cancelled build.
TEST_P(ListLauncherProgramEndTest, EndOfTheProgramGivesItsCode)
{
    ProgramRun run;
    LauncherWithStandIn beside("kill -s " + QByteArray(GetParam().signal) + " $$\n");
    TempDir photos;
    ASSERT_TRUE(ImageFixtures::pattern(64, 48, 1).save(photos.filePath(QStringLiteral("a.png")), "PNG"));
    SpawnedProgram launcher(beside.launcher(), {QStringLiteral("one-to-one"), QStringLiteral("a.png")},
                            optionsIn(run, photos.path()));
    ASSERT_TRUE(launcher.started());
    ASSERT_TRUE(launcher.waitForEnd(kProgramHangMs)) << "velmora-list did not end";
    EXPECT_EQ(launcher.endSignal(), 0);
    EXPECT_EQ(launcher.exitCode(), GetParam().exitCode);
    EXPECT_TRUE(listFilesIn(run.RuntimeDir()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Signals, ListLauncherProgramEndTest,
    testing::Values(ProgramEndCase{"Sighup", "HUP", CListBuildExitStatus::kCancelled},
                    ProgramEndCase{"Sigint", "INT", CListBuildExitStatus::kCancelled},
                    ProgramEndCase{"Sigterm", "TERM", CListBuildExitStatus::kCancelled},
                    ProgramEndCase{"Sigkill", "KILL", CListBuildExitStatus::kKilledBase + SIGKILL}),
    [](const testing::TestParamInfo<ProgramEndCase>& info) { return std::string(info.param.name); });

// The signal reaches the real program as soon as velmora-list has started
// it, as Ctrl+C or a closed terminal does in the build's first instants.
// Fault guarded: the program died of the signal before it took it (130,
// 129 or 143), which velmora-list passed on.
TEST_P(ListLauncherEarlySignalTest, BuildEndsAsCancelled)
{
    ProgramRun run;
    TempDir photos;
    ASSERT_TRUE(ImageFixtures::pattern(64, 48, 1).save(photos.filePath(QStringLiteral("a.png")), "PNG"));
    SpawnedProgram::Options options = optionsIn(run, photos.path());
    options.ownGroup = true;
    SpawnedProgram launcher(QStringLiteral(VELMORA_LIST_BINARY),
                            {QStringLiteral("one-to-one"), QStringLiteral("a.png")}, options);
    ASSERT_TRUE(launcher.started());
    ASSERT_TRUE(pollUntil([&] { return childOf(launcher.pid()) > 0; }, kProgramHangMs)) << "no program was started";
    ASSERT_EQ(::kill(-launcher.pid(), GetParam().signal), 0);
    ASSERT_TRUE(launcher.waitForEnd(kProgramHangMs)) << "velmora-list did not end";
    EXPECT_EQ(launcher.endSignal(), 0) << "velmora-list died of the signal";
    EXPECT_EQ(launcher.exitCode(), CListBuildExitStatus::kCancelled);
    EXPECT_TRUE(listFilesIn(run.RuntimeDir()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Signals, ListLauncherEarlySignalTest,
                         testing::Values(EarlySignalCase{"Sighup", SIGHUP}, EarlySignalCase{"Sigint", SIGINT},
                                         EarlySignalCase{"Sigterm", SIGTERM}),
                         [](const testing::TestParamInfo<EarlySignalCase>& info) {
                             return std::string(info.param.name);
                         });

// A program that does not end when told to (held in the kernel by a disk
// that does not answer, which even SIGKILL cannot end at once; here one that
// ignores the signals) is waited for no longer than the program's own
// forced end takes, with a margin: then velmora-list removes its list file
// and ends as cancelled, and the program is killed.
// Fault guarded: velmora-list waited for the program for good, and its list
// file stayed.
TEST(ListLauncherBoundedWaitTest, ProgramThatDoesNotEndIsLeftAndTheRunIsCancelled)
{
    ProgramRun run;
    LauncherWithStandIn beside("trap '' HUP INT TERM\necho $$ > \"$(dirname \"$0\")/pid\"\nexec sleep 3600\n");
    TempDir photos;
    ASSERT_TRUE(ImageFixtures::pattern(64, 48, 1).save(photos.filePath(QStringLiteral("a.png")), "PNG"));
    SpawnedProgram::Options options = optionsIn(run, photos.path());
    options.ownGroup = true;
    SpawnedProgram launcher(beside.launcher(), {QStringLiteral("all-to-one"), QStringLiteral("a.png")}, options);
    ASSERT_TRUE(launcher.started());
    const QString pidFile = beside.filePath(QStringLiteral("pid"));
    ASSERT_TRUE(pollUntil([&] { return readFileBytes(pidFile).endsWith('\n'); }, kProgramHangMs))
        << "the program was not started";
    const pid_t program = pid_t(readFileBytes(pidFile).trimmed().toLongLong());
    ASSERT_EQ(listFilesIn(run.RuntimeDir()).size(), 1);

    ASSERT_EQ(::kill(launcher.pid(), SIGTERM), 0);
    ASSERT_TRUE(launcher.waitForEnd(kProgramHangMs)) << "velmora-list waited for good";
    EXPECT_EQ(launcher.endSignal(), 0);
    EXPECT_EQ(launcher.exitCode(), CListBuildExitStatus::kCancelled);
    EXPECT_TRUE(listFilesIn(run.RuntimeDir()).isEmpty())
        << "left in the runtime folder: " << listFilesIn(run.RuntimeDir()).join(u',').toStdString();
    EXPECT_TRUE(pollUntil([&] { return processGone(program); })) << "the program was left running";
}

// Run from a folder that was removed: a relative name cannot be found and
// is refused, with a message; full paths are built as ever.
// Fault guarded: the names were handed on as "/name", and a file of that
// name in the root folder would have been built instead.
TEST_P(ListLauncherGoneFolderTest, RelativeNamesAreRefused)
{
    ProgramRun run;
    LauncherWithStandIn beside("cp \"$2\" \"$(dirname \"$0\")/list-seen\"\n");
    TempDir photos;
    const QString photo = photos.filePath(QStringLiteral("a.png"));
    ASSERT_TRUE(ImageFixtures::pattern(64, 48, 1).save(photo, "PNG"));
    TempDir scratch;
    const QString gone = scratch.makeDir(QStringLiteral("gone"));
    SpawnedProgram::Options options = optionsIn(run, QString());
    options.errorFile = scratch.filePath(QStringLiteral("stderr"));
    const QString name = GetParam().absoluteName ? photo : QStringLiteral("a.png");
    SpawnedProgram launcher(QStringLiteral("/bin/sh"),
                            {QStringLiteral("-c"),
                             QStringLiteral("cd \"$1\" && rmdir \"$1\" && exec \"$2\" one-to-one \"$3\""),
                             QStringLiteral("sh"), gone, beside.launcher(), name},
                            options);
    ASSERT_TRUE(launcher.started());
    ASSERT_TRUE(launcher.waitForEnd(kProgramHangMs)) << "velmora-list did not end";
    const QString said = QString::fromLocal8Bit(readFileBytes(options.errorFile));
    EXPECT_EQ(launcher.endSignal(), 0);
    EXPECT_EQ(launcher.exitCode(), GetParam().exitCode) << said.toStdString();
    EXPECT_FALSE(QFileInfo::exists(gone));
    const QByteArray seen = readFileBytes(beside.filePath(QStringLiteral("list-seen")));
    if (GetParam().absoluteName) {
        EXPECT_TRUE(seen.contains("\r\n" + QFile::encodeName(photos.path()) + "\r\n")) << seen.toStdString();
        EXPECT_TRUE(seen.endsWith("\r\na.png\r\n")) << seen.toStdString();
    } else {
        EXPECT_TRUE(seen.isEmpty()) << "the program was started with " << seen.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("\"a.png\" cannot be found"))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("full paths"))) << said.toStdString();
    }
    EXPECT_TRUE(listFilesIn(run.RuntimeDir()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Names, ListLauncherGoneFolderTest,
                         testing::Values(GoneFolderCase{"Relative", false, CListBuildExitStatus::kNothingBuilt},
                                         GoneFolderCase{"FullPath", true, CListBuildExitStatus::kAllBuilt}),
                         [](const testing::TestParamInfo<GoneFolderCase>& info) {
                             return std::string(info.param.name);
                         });
