// The real program on a desktop whose system or session bus takes the
// connection and never says a word: a build from a file manager's list
// goes on without the bus's services, as with no bus at all, and never
// waits on it. (The main window's build on such a bus is driven under a
// window manager in WindowManagerCloseTest.cpp.)

#include "EventWait.h"
#include "ImageFixtures.h"
#include "PdfCheck.h"
#include "ProgramRun.h"
#include "SessionServices.h"
#include "TempDir.h"
#include "UserInput.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

struct SilentBusCase {
    const char* name;
    const char* variable; // the bus the program is pointed at
    bool launcher; // started by velmora-list, as the file-manager menus start it; else on a list file
};

class SilentBusRunTest : public testing::TestWithParam<SilentBusCase>
{
};

} // namespace

// An "All to One" build of three photos from a list file, the program's
// own list-mode start, or from velmora-list, which writes the list file. The program greets the silent bus and never gives
// up on it before its PDF is in place: nothing waited for the bus's
// answer. Fault guarded: the build window was made on the GUI thread's
// wait for the system bus, which gave up only after 25 s, and only then
// did the build begin.
TEST_P(SilentBusRunTest, AListBuildFinishesWithoutWaitingForTheBus)
{
    SilentBus silent;
    ASSERT_FALSE(silent.address().isEmpty());
    TempDir photos;
    const QString list = ProgramRun::WritePhotosAndList(photos, 3, QStringLiteral("Album.pdf"));
    // The launcher's "All to One" is named after the folder.
    const QString pdf =
        photos.filePath(GetParam().launcher ? QFileInfo(photos.path()).fileName() + QStringLiteral(".pdf")
                                            : QStringLiteral("Album.pdf"));

    ProgramRun run;
    run.SetEnvironmentValue(QString::fromLatin1(GetParam().variable), QString::fromLatin1(silent.address()));
    QProcess program;
    program.setProcessEnvironment(run.Environment());
    program.setWorkingDirectory(photos.path());
    if (GetParam().launcher)
        program.start(QStringLiteral(VELMORA_LIST_BINARY), {QStringLiteral("all-to-one"), QStringLiteral("0.jpg"),
                                                            QStringLiteral("1.jpg"), QStringLiteral("2.jpg")});
    else
        program.start(QStringLiteral(VELMORA_BINARY), {QStringLiteral("VelmoraExt_ShlInvoke_FileList_AllToOne"), list});
    ASSERT_TRUE(program.waitForStarted());
    // Until the PDF is there, the program holds its greeting open.
    bool gaveUpFirst = false;
    bool built = false;
    const bool ended = UserInput::waitFor(
        [&] {
            const bool closed = silent.anyClosed();
            built = built || QFile::exists(pdf);
            gaveUpFirst = gaveUpFirst || (closed && !built);
            return program.state() == QProcess::NotRunning;
        },
        kProgramHangMs);
    if (!ended)
        program.kill();
    ASSERT_TRUE(ended) << "the build did not end";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_GE(silent.connections(), 1) << "the bus was never asked";
    EXPECT_FALSE(gaveUpFirst) << "the program waited for the bus until it gave up, before it built";
    QString report;
    ASSERT_TRUE(PdfCheck::qpdfCheck(pdf, &report)) << report.toStdString();
    EXPECT_EQ(PdfCheck::pageCount(pdf), 3);
}

INSTANTIATE_TEST_SUITE_P(Buses, SilentBusRunTest,
                         testing::Values(SilentBusCase{"SystemBus", "DBUS_SYSTEM_BUS_ADDRESS", false},
                                         SilentBusCase{"SessionBus", "DBUS_SESSION_BUS_ADDRESS", false},
                                         SilentBusCase{"SystemBusFromTheLauncher", "DBUS_SYSTEM_BUS_ADDRESS", true},
                                         SilentBusCase{"SessionBusFromTheLauncher", "DBUS_SESSION_BUS_ADDRESS", true}),
                         [](const testing::TestParamInfo<SilentBusCase>& info) { return info.param.name; });
