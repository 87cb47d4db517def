// The real program on an X server with a window manager, in a mount
// namespace of its own that holds a dead mount: a file system that answers
// nothing, as a network mount whose server went away. The main window
// appears and answers with such a mount present, and closes while a
// listing waits on it; it goes on answering when one appears while it runs
// and a watched folder changes; and a file dialog sent into the dead folder
// closes with Escape, after which the window answers and the program
// closes. Started in the dead folder, the window answers, the user goes up
// out of it, and the program closes. Sent into the dead folder, the main
// window's file list and address bar say it is not responding, and the user
// goes elsewhere. A paste of a file on the dead mount, which waits on it for
// good, is cancelled, and the program closes; or it closes with the paste
// still waiting. With the user's folder settings on the dead mount, the
// window opens on the usual desktop folder.

#include "DesktopWindows.h"
#include "EventWait.h"
#include "ProgramRun.h"
#include "StalledFileSystem.h"
#include "TempDir.h"
#include "UserInput.h"
#include "WindowManager.h"
#include "WindowWaitReport.h"

#include "platform/CProfileStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using DesktopWindows::xdotool;

class DeadMountRun : public testing::Test
{
protected:
    void SetUp() override
    {
        if (const QString reason = WindowManager::unavailable(); !reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
        ASSERT_TRUE(wm.running());
        dead = StalledFileSystem::dead(folder.makeDir(QStringLiteral("dead")));
        if (!dead->mounted())
            GTEST_SKIP() << dead->skipReason().toStdString();
        run.SetEnvironmentValue(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        run.SetEnvironmentValue(QStringLiteral("HOME"), home.path());
        // A thread held by the dead mount cannot be stopped for the leak
        // check at the end, which would then wait for it.
        run.SetEnvironmentValue(QStringLiteral("ASAN_OPTIONS"), run.Environment().value(QStringLiteral("ASAN_OPTIONS"))
                                                                    + QStringLiteral(":detect_leaks=0"));
        run.SetEnvironmentValue(WindowWaitReport::Variable(), QStringLiteral("1"));
    }

    void TearDown() override
    {
        // The dead mount's waits end first, then the program, in every outcome.
        dead.reset();
        ProgramRun::EndsWithin(program, 0);
        // Fault guarded: the window's thread waited on a worker through a
        // blocking form of the door (a wait the dead mount cut to its
        // bound, or one it never met).
        const QString found = WindowWaitReport::Found(program.readAllStandardError(), QStringLiteral(VELMORA_BINARY));
        EXPECT_TRUE(found.isEmpty()) << "the window's thread waited on a worker:\n" << found.toStdString();
    }

    bool start(bool mountAtStart)
    {
        dead->runPrivately(program, mountAtStart);
        mainWindow = DesktopWindows::startProgram(program, run);
        return !mainWindow.isEmpty();
    }

    // Whether the program's own mount table holds the dead mount.
    bool programSeesDeadMount() const
    {
        QFile table(QStringLiteral("/proc/%1/mountinfo").arg(program.processId()));
        return table.open(QIODevice::ReadOnly) && table.readAll().contains(" " + QFile::encodeName(dead->path()) + " ");
    }

    // Waits until the main window shows `path`, which it watches from then
    // on. The window appears before it shows its start folder, and goes to
    // a folder a moment after it is told to, once its listing has come: a
    // paste or a change meanwhile meets no folder, a close keeps the last.
    bool showsFolder(const QString& path) const
    {
        return UserInput::waitFor([&] { return ProgramRun::Watches(program.processId(), path); });
    }

    QStringList windowsOfProgram() const { return ProgramRun::VisibleWindows(program.processId()); }

    bool showsWindowNamed(const QString& title) const { return !windowNamed(title).isEmpty(); }

    // A shown window of the program with the title, "" when none is.
    QString windowNamed(const QString& title) const
    {
        const QStringList windows = windowsOfProgram();
        const auto found = std::find_if(windows.begin(), windows.end(), [&](const QString& window) {
            return xdotool({QStringLiteral("getwindowname"), window}) == title;
        });
        return found == windows.end() ? QString() : *found;
    }

    // The main window answers a user: Alt+O opens its Options menu, which
    // Escape closes again.
    bool answersAKey()
    {
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), mainWindow});
        const int before = int(windowsOfProgram().size());
        xdotool({QStringLiteral("key"), QStringLiteral("alt+o")});
        if (!UserInput::waitFor([&] { return windowsOfProgram().size() > before; }))
            return false;
        xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        return UserInput::waitFor([&] { return windowsOfProgram().size() == before; });
    }

    // Alt+F4 on the main window ends the program normally.
    void closeByAltF4()
    {
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), mainWindow});
        xdotool({QStringLiteral("key"), QStringLiteral("alt+F4")});
        ASSERT_TRUE(program.waitForFinished(kProgramHangMs)) << "the program did not close";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
    }

    WindowManager wm;
    TempDir folder; // holds the dead mount
    TempDir home;
    std::unique_ptr<StalledFileSystem> dead;
    ProgramRun run;
    QProcess program;
    QString mainWindow;
};

struct PasteCloseCase {
    const char* name;
    bool cancelFirst; // the paste's Cancel before the close
};

void PrintTo(const PasteCloseCase& c, std::ostream* out)
{
    *out << c.name;
}

class DeadMountPaste : public DeadMountRun, public testing::WithParamInterface<PasteCloseCase>
{
protected:
    void SetUp() override
    {
        DeadMountRun::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
            GTEST_SKIP() << "needs xclip (scripts/setup installs it)";
    }

    void TearDown() override
    {
        DeadMountRun::TearDown();
        ProgramRun::EndsWithin(clipboard, 0);
    }

    // Another program holds the clipboard: the files `paths`, as a file
    // manager copies them.
    bool putOnClipboard(const QStringList& paths)
    {
        QByteArray uris;
        for (const QString& path : paths)
            uris += "file://" + QFile::encodeName(path) + "\r\n";
        clipboard.start(QStringLiteral("xclip"),
                        {QStringLiteral("-quiet"), QStringLiteral("-i"), QStringLiteral("-selection"),
                         QStringLiteral("clipboard"), QStringLiteral("-t"), QStringLiteral("text/uri-list")});
        if (!clipboard.waitForStarted())
            return false;
        clipboard.write(uris);
        clipboard.closeWriteChannel();
        // Held once another program reads it back.
        return UserInput::waitFor([&] {
            QProcess reading;
            reading.start(QStringLiteral("xclip"),
                          {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                           QStringLiteral("-t"), QStringLiteral("text/uri-list")});
            return reading.waitForFinished(kEventWaitMs) && reading.readAllStandardOutput() == uris;
        });
    }

    QProcess clipboard;
};

struct CloseCase {
    const char* name;
    bool bySignal; // SIGTERM, as a session's end sends it; else Alt+F4
};

class DeadMountClose : public DeadMountRun, public testing::WithParamInterface<CloseCase>
{
};

} // namespace

// Fault guarded: the start listed the volumes with their sizes on the GUI
// thread, and the dead mount's statfs never returned: no window appeared.
// The start folder (home) holds the dead mount here, so its listing waits
// on it for good: the close leaves that listing to the mount and ends.
TEST_P(DeadMountClose, MainWindowAppearsAnswersAndClosesWhileAListingWaitsOnADeadMount)
{
    run.SetEnvironmentValue(QStringLiteral("HOME"), folder.path());
    ASSERT_TRUE(start(true)) << "the main window did not appear";
    EXPECT_TRUE(programSeesDeadMount());
    // The dead volume's size read, and the listing of the folder that holds it.
    ASSERT_TRUE(UserInput::waitFor([&] { return StalledFileSystem::threadsWaitingOnFuse(program.processId()) >= 2; }))
        << "the start folder's listing never met the dead mount";
    EXPECT_TRUE(answersAKey()) << "the main window does not answer";
    if (GetParam().bySignal) {
        program.terminate();
    } else {
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), mainWindow});
        xdotool({QStringLiteral("key"), QStringLiteral("alt+F4")});
    }
    ASSERT_TRUE(program.waitForFinished(kProgramHangMs)) << "the program did not end";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Close, DeadMountClose, testing::Values(CloseCase{"AltF4", false}, CloseCase{"Sigterm", true}),
                         [](const testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

// Fault guarded: a change in a watched folder looked the folder up among
// the volumes, which read every volume's size on the GUI thread: the window
// froze for as long as the mount appeared after the start stalled.
TEST_F(DeadMountRun, WindowAnswersWhenADeadMountAppearsAndAWatchedFolderChanges)
{
    ASSERT_TRUE(start(false)) << "the main window did not appear";
    ASSERT_TRUE(showsFolder(home.path())) << "the main window never showed the home folder";
    ASSERT_TRUE(dead->mountInto(program.processId()));
    ASSERT_TRUE(programSeesDeadMount());
    // The start folder is the home folder here: the program watches it.
    QFile made(QDir(home.path()).filePath(QStringLiteral("new.pdf")));
    ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    made.close();
    ASSERT_TRUE(UserInput::waitFor([&] { return StalledFileSystem::waitsOnFuse(program.processId()); }))
        << "the program never asked the dead mount";
    EXPECT_TRUE(answersAKey()) << "the main window does not answer";
}

// Fault guarded: the dialog's model joined its own thread, held by the dead
// folder, when the dialog went: the main window froze after Escape.
TEST_F(DeadMountRun, FileDialogTypedIntoADeadFolderClosesAndTheProgramGoesOn)
{
    ASSERT_TRUE(start(true)) << "the main window did not appear";
    xdotool({QStringLiteral("key"), QStringLiteral("alt+o")});
    ASSERT_TRUE(UserInput::waitFor([&] { return windowsOfProgram().size() > 1; }));
    xdotool({QStringLiteral("key"), QStringLiteral("a")});
    ASSERT_TRUE(UserInput::waitFor([&] { return showsWindowNamed(QStringLiteral("Save As")); }));
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
             dead->path() + QStringLiteral("/settings.vmp")});
    ASSERT_TRUE(UserInput::waitFor([&] { return StalledFileSystem::waitsOnFuse(program.processId()); }))
        << "the dialog never asked the dead mount";
    // A completion list open under the field takes the first Escape.
    const int shown = int(windowsOfProgram().size());
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    ASSERT_TRUE(UserInput::waitFor([&] { return windowsOfProgram().size() < shown; })) << "Escape went unanswered";
    if (showsWindowNamed(QStringLiteral("Save As")))
        xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    ASSERT_TRUE(UserInput::waitFor([&] { return !showsWindowNamed(QStringLiteral("Save As")); }))
        << "Escape did not close the dialog";
    EXPECT_TRUE(answersAKey()) << "the main window does not answer after the dialog";
    closeByAltF4();
}

// Fault guarded: the user's folder settings (user-dirs.dirs in the config
// folder) were read on the window's thread as the program started: with
// them on a disk that does not answer, no window ever appeared. The window
// opens on the usual desktop folder and answers.
TEST_F(DeadMountRun, UserFolderSettingsOnADeadDiskTheWindowOpensOnTheUsualDesktop)
{
    const QString desktop = home.makeDir(QStringLiteral("Desktop"));
    ASSERT_TRUE(QFile::link(dead->filePath(QStringLiteral("user-dirs.dirs")),
                            run.ConfigHome() + QStringLiteral("/user-dirs.dirs")));
    ASSERT_TRUE(start(true)) << "the main window did not appear";
    ASSERT_TRUE(showsFolder(desktop)) << "the window never showed the desktop folder";
    EXPECT_TRUE(answersAKey()) << "the main window does not answer";
    closeByAltF4();
}

// Fault guarded: the shown folder's look-ups ran on the GUI thread, so a
// folder that did not answer held the window: the user could neither leave
// it nor close the program.
TEST_F(DeadMountRun, StartedInADeadFolderTheUserGoesUpAndCloses)
{
    // The start folder is the address bar's last folder.
    QMap<QString, QVariant> values{{QStringLiteral("Address Bar/MRU List"), dead->path()},
                                   {QStringLiteral("Address Bar/MRU List0"), dead->path()}};
    QByteArray text;
    QString reason;
    ASSERT_TRUE(CProfileStore::FormatIniFile(values, text, reason)) << reason.toStdString();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(run.ProfilePath()).path()));
    QFile profile(run.ProfilePath());
    ASSERT_TRUE(profile.open(QIODevice::WriteOnly) && profile.write(text) == text.size());
    profile.close();
    ASSERT_TRUE(start(true)) << "the main window did not appear";
    ASSERT_TRUE(UserInput::waitFor([&] { return StalledFileSystem::waitsOnFuse(program.processId()); }))
        << "the program never asked the dead mount";
    EXPECT_TRUE(answersAKey()) << "the main window does not answer in the dead folder";
    // File > Up one folder.
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), mainWindow});
    xdotool({QStringLiteral("key"), QStringLiteral("alt+f")});
    ASSERT_TRUE(UserInput::waitFor([&] { return windowsOfProgram().size() > 1; })) << "the File menu did not open";
    xdotool({QStringLiteral("key"), QStringLiteral("u")});
    ASSERT_TRUE(UserInput::waitFor([&] { return windowsOfProgram().size() == 1; })) << "the File menu stayed open";
    ASSERT_TRUE(showsFolder(folder.path())) << "the window never showed the folder above";
    EXPECT_TRUE(answersAKey()) << "the main window does not answer after going up";
    closeByAltF4();
    ASSERT_FALSE(HasFatalFailure());
    // The folder shown last is the one the user went up to.
    QMap<QString, QVariant> kept;
    ASSERT_EQ(CProfileStore::ReadIniFile(run.ProfilePath(), CProfileStore::kMaxFileSize, kept, reason),
              CProfileStore::ReadResult::Read)
        << reason.toStdString();
    EXPECT_EQ(kept.value(QStringLiteral("Address Bar/MRU List")).toString(), folder.path());
}

// Fault guarded: a folder that did not answer showed as an empty folder
// (only ".."), with nothing in the list or the address bar to tell it from
// one that has no files.
TEST_F(DeadMountRun, TheListAndTheAddressBarSayADeadFolderIsNotResponding)
{
    program.setProcessEnvironment(run.Environment());
    dead->runPrivately(program, true);
    program.start(QStringLiteral(VELMORA_FOLDER_NOTE_PROGRAM), {dead->path(), QStringLiteral("Not responding")});
    ASSERT_TRUE(program.waitForFinished(kProgramHangMs)) << "the window never went on from the dead folder";
    const QString said = QString::fromUtf8(program.readAllStandardOutput());
    EXPECT_EQ(program.exitCode(), 0) << said.toStdString();
    const QStringList lines = said.split(u'\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains(QStringLiteral("seen: Not responding|Not responding"))) << said.toStdString();
    // Going elsewhere takes the note away.
    EXPECT_EQ(lines.value(lines.size() - 1), QStringLiteral("left: |")) << said.toStdString();
}

// Fault guarded: the paste's worker waited on the dead mount for good, its
// Cancel did nothing, and the close joined the worker: the windows went and
// the process stayed until killed.
TEST_P(DeadMountPaste, APasteThatWaitsOnADeadMountEndsAndTheProgramCloses)
{
    ASSERT_TRUE(start(true)) << "the main window did not appear";
    ASSERT_TRUE(showsFolder(home.path())) << "the main window never showed the home folder";
    ASSERT_TRUE(putOnClipboard({dead->path() + QStringLiteral("/a.jpg")}));
    // The file list's menu, right-clicked below its rows, and its Paste:
    // into the home folder the window shows.
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), mainWindow});
    QProcess asking;
    asking.start(QStringLiteral("xdotool"),
                 {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), mainWindow});
    ASSERT_TRUE(asking.waitForFinished(kEventWaitMs));
    QMap<QString, int> geometry;
    for (const QString& line : QString::fromLocal8Bit(asking.readAllStandardOutput()).split(u'\n'))
        geometry.insert(line.section(u'=', 0, 0).trimmed(), line.section(u'=', 1).trimmed().toInt());
    ASSERT_GT(geometry.value(QStringLiteral("WIDTH")), 0) << "no geometry for the main window";
    const int shown = int(windowsOfProgram().size());
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), mainWindow,
             QString::number(geometry.value(QStringLiteral("WIDTH")) * 65 / 100),
             QString::number(geometry.value(QStringLiteral("HEIGHT")) * 55 / 100)});
    // The X tool that clicks is a process of its own: on a busy machine it
    // may fail to run, and the user clicks again.
    bool menuOpen = false;
    for (int attempt = 0; attempt < 3 && !menuOpen; ++attempt) {
        xdotool({QStringLiteral("click"), QStringLiteral("3")});
        menuOpen = UserInput::waitFor([&] { return windowsOfProgram().size() > shown; }, 30000);
    }
    ASSERT_TRUE(menuOpen) << "the menu did not open";
    xdotool({QStringLiteral("key"), QStringLiteral("p")});
    ASSERT_TRUE(UserInput::waitFor([&] { return showsWindowNamed(QStringLiteral("Paste")); }))
        << "the paste's progress never showed";
    if (GetParam().cancelFirst) {
        const QString progress = windowNamed(QStringLiteral("Paste"));
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), progress});
        xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        ASSERT_TRUE(UserInput::waitFor([&] { return !windowsOfProgram().contains(progress); }))
            << "Cancel did not end the paste";
        // The paste's end names the file the disk held, in a box of its own.
        QString box;
        ASSERT_TRUE(UserInput::waitFor([&] { return !(box = windowNamed(QStringLiteral("Paste"))).isEmpty(); }))
            << "the paste's end said nothing";
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), box});
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        ASSERT_TRUE(UserInput::waitFor([&] { return !windowsOfProgram().contains(box); }));
        EXPECT_TRUE(answersAKey()) << "the main window does not answer after the paste";
    }
    closeByAltF4();
}

INSTANTIATE_TEST_SUITE_P(Pastes, DeadMountPaste,
                         testing::Values(PasteCloseCase{"CancelledThenClosed", true},
                                         PasteCloseCase{"ClosedWhileItWaits", false}),
                         [](const testing::TestParamInfo<PasteCloseCase>& info) {
                             return std::string(info.param.name);
                         });
