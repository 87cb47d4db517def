// The real program closing while its profile cannot be written, or while
// another copy holds the profile's lock: a failed save is told once and
// the program ends normally; a held lock never keeps the closed window on
// the screen, and the changes are written once the wait ends.

#include "DesktopWindows.h"
#include "EventWait.h"
#include "FileOpenWatch.h"
#include "HeldFileLock.h"
#include "platform/CProfileStore.h"
#include "ProgramRun.h"
#include "SharedFolderScene.h"
#include "SmallFileSystem.h"
#include "TempDir.h"
#include "UserInput.h"
#include "WindowManager.h"
#include "WindowUnmapWatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>

namespace {

const QString kNotSaved = QStringLiteral("The settings could not be saved to");

QString profileIn(const QString& configHome)
{
    return configHome + QStringLiteral("/Dornwick Software/Velmora PDF Manager (Lite Edition).conf");
}

// A profile of one value, as an earlier run left it.
bool writeEarlierProfile(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    CProfileStore earlier(path);
    earlier.WriteProfileInt(QStringLiteral("Main Frame"), QStringLiteral("ViewMode_FileListViewMode"), 32816);
    return earlier.Flush();
}

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The program's folders and profile, on a disk or in a folder where the
// close cannot write the profile, and the user it runs as.
struct UnwritableProfile {
    ProgramRun run;
    std::unique_ptr<SmallFileSystem> disk;
    std::unique_ptr<TempDir> userFolders;
    QString profile;
    uid_t user = 0; // 0: the test's own
    QString skip;

    QString temporaryFolder() const { return run.Environment().value(QStringLiteral("TMPDIR")); }
};

void onAFullDisk(UnwritableProfile& scene)
{
    scene.disk = std::make_unique<SmallFileSystem>(64);
    if (!scene.disk->mounted()) {
        scene.skip = scene.disk->skipReason();
        return;
    }
    scene.run.SetEnvironmentValue(QStringLiteral("XDG_CONFIG_HOME"), scene.disk->path());
    scene.profile = profileIn(scene.disk->path());
    ASSERT_TRUE(writeEarlierProfile(scene.profile));
    scene.disk->fill();
}

// The user's own folders, but a config folder of the program's that only
// root may write in (the profile itself is the user's).
void inAFolderTheUserMayNotWrite(UnwritableProfile& scene)
{
    if (!SharedFolderScene::available()) {
        scene.skip = SharedFolderScene::unavailableReason();
        return;
    }
    const uid_t user = SharedFolderScene::kVictim;
    scene.userFolders = std::make_unique<TempDir>(SharedFolderScene::reachableFolder());
    const TempDir& folders = *scene.userFolders;
    ::chmod(QFile::encodeName(folders.path()).constData(), 0755);
    for (const char* name : {"home", "config", "data", "cache", "runtime", "tmp"}) {
        const QString folder = folders.makeDir(QString::fromLatin1(name));
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), user, user), 0);
    }
    ::chmod(QFile::encodeName(folders.filePath(QStringLiteral("runtime"))).constData(), 0700);
    scene.profile = profileIn(folders.filePath(QStringLiteral("config")));
    ASSERT_TRUE(writeEarlierProfile(scene.profile));
    ASSERT_EQ(::chown(QFile::encodeName(scene.profile).constData(), user, user), 0);
    QFile::remove(scene.profile + QStringLiteral(".lock"));
    const std::pair<const char*, const char*> environment[] = {{"HOME", "home"},
                                                               {"XDG_CONFIG_HOME", "config"},
                                                               {"XDG_DATA_HOME", "data"},
                                                               {"XDG_CACHE_HOME", "cache"},
                                                               {"XDG_RUNTIME_DIR", "runtime"},
                                                               {"TMPDIR", "tmp"}};
    for (const auto& [name, folder] : environment)
        scene.run.SetEnvironmentValue(QString::fromLatin1(name), folders.filePath(QString::fromLatin1(folder)));
    scene.user = user;
}

struct UnwritableProfileCase {
    const char* name;
    void (*make)(UnwritableProfile& scene);
};

class ClosingOverAnUnwritableProfileTest : public testing::TestWithParam<UnwritableProfileCase>
{
};

} // namespace

// Fault guarded: after the failed save was told, the profile store, destroyed
// after the application, tried the save again and the program died with
// SIGSEGV (exit status 139), leaving an empty folder in the temporary folder.
TEST_P(ClosingOverAnUnwritableProfileTest, TellsOnceAndEndsNormallyWithTheProfileAsItWas)
{
    UnwritableProfile scene;
    GetParam().make(scene);
    if (HasFatalFailure())
        return;
    if (!scene.skip.isEmpty())
        GTEST_SKIP() << scene.skip.toStdString();
    const QByteArray before = readFileBytes(scene.profile);
    ASSERT_FALSE(before.isEmpty());

    QProcess program;
    QProcessEnvironment environment = scene.run.Environment();
    environment.insert(QStringLiteral("VELMORA_QUIT_WHEN_STARTED"), QStringLiteral("1"));
    environment.insert(QStringLiteral("VELMORA_MESSAGES_TO_STDERR"), QStringLiteral("1"));
    program.setProcessEnvironment(environment);
    if (const uid_t user = scene.user; user != 0) {
        program.setChildProcessModifier([user] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0)
                _exit(126);
        });
    }
    program.start(QStringLiteral(VELMORA_BINARY), {});
    ASSERT_TRUE(program.waitForStarted());
    ASSERT_TRUE(ProgramRun::EndsWithin(program, kProgramHangMs)) << "the program did not end";
    const QString said = QString::fromLocal8Bit(program.readAllStandardError());

    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "it crashed:\n" << said.toStdString();
    EXPECT_EQ(program.exitCode(), 0) << said.toStdString();
    EXPECT_EQ(said.count(kNotSaved), 1) << said.toStdString();
    EXPECT_EQ(readFileBytes(scene.profile), before);
    EXPECT_TRUE(entriesOf(scene.temporaryFolder()).isEmpty())
        << "left in the temporary folder: " << entriesOf(scene.temporaryFolder()).join(u',').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Profiles, ClosingOverAnUnwritableProfileTest,
                         testing::Values(UnwritableProfileCase{"OnAFullDisk", onAFullDisk},
                                         UnwritableProfileCase{"InAFolderTheUserMayNotWrite",
                                                               inAFolderTheUserMayNotWrite}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// The program on the X server, with a home folder of its own.
void onTheDesktop(ProgramRun& run, const TempDir& home)
{
    run.SetEnvironmentValue(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    run.SetEnvironmentValue(QStringLiteral("HOME"), home.path());
}

struct HeldLockCloseCase {
    const char* name;
    bool lockHeld;
    bool bySignal; // SIGTERM, else the close box
};

class HeldProfileLockCloseTest : public testing::TestWithParam<HeldLockCloseCase>
{
};

} // namespace

// Fault guarded: while another copy held the profile's lock, the closed
// main window stayed on the screen, frozen, for the first of two waits for
// the lock, and the program ended only after the second.
TEST_P(HeldProfileLockCloseTest, TheWindowGoesAtOnceAndTheProfileIsWrittenWhenTheWaitEnds)
{
    if (const QString reason = WindowManager::unavailable(); !reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    WindowManager wm;
    ASSERT_TRUE(wm.running());
    TempDir home;
    ProgramRun run;
    onTheDesktop(run, home);
    const QString profile = run.ProfilePath();
    const QString lock = profile + QStringLiteral(".lock");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(profile).path()));

    std::optional<HeldFileLock> held;
    if (GetParam().lockHeld) {
        held.emplace(lock);
        ASSERT_TRUE(held->taken()) << "flock did not take the lock";
    }
    QProcess program;
    program.setProcessEnvironment(run.Environment());
    program.start(QStringLiteral(VELMORA_BINARY), {});
    ASSERT_TRUE(program.waitForStarted());
    QString window;
    ASSERT_TRUE(UserInput::waitFor([&] {
        const QStringList windows = ProgramRun::VisibleWindows(program.processId());
        window = windows.size() == 1 ? windows.first() : QString();
        return !window.isEmpty() && WindowManager::frameExtents(window.toULongLong()).top() > 0;
    })) << "the main window was not shown";
    ASSERT_FALSE(QFileInfo::exists(profile));

    // Whether the profile was written is asked the moment the X server
    // unmaps the window: a look at the screen now and then came after the
    // lock's wait on a slow X server, and found the profile written.
    std::atomic<bool> writtenWhenGone = false;
    const WindowUnmapWatch unmapWatch(window.toULongLong(), [&] { writtenWhenGone = QFileInfo::exists(profile); });
    ASSERT_TRUE(unmapWatch.watching());
    ASSERT_FALSE(unmapWatch.unmapped());
    if (GetParam().bySignal)
        program.terminate();
    else
        ASSERT_TRUE(WindowManager::clickCloseBox(window.toULongLong()));
    ASSERT_TRUE(UserInput::waitFor([&] { return unmapWatch.unmapped(); })) << "the main window stayed on the screen";
    if (GetParam().lockHeld) {
        EXPECT_FALSE(writtenWhenGone) << "the window stayed until the program had waited for the lock";
    }

    ASSERT_TRUE(ProgramRun::EndsWithin(program, kProgramHangMs)) << "the program did not end";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    if (GetParam().lockHeld) {
        EXPECT_TRUE(HeldFileLock::heldByAnother(lock)) << "the program ended only once the lock was given up";
    }
    const CProfileStore written(profile);
    EXPECT_TRUE(written.HasEntry(QStringLiteral("Main Frame"), QStringLiteral("Position_rcNormalPosition.right")));
    EXPECT_TRUE(
        written.HasEntry(QStringLiteral("Settings\\GeneralSettings"), QStringLiteral("GeneralSettings_BuildMode")));
    if (held) {
        EXPECT_TRUE(held->release());
    }
}

INSTANTIATE_TEST_SUITE_P(Closes, HeldProfileLockCloseTest,
                         testing::Values(HeldLockCloseCase{"CloseBoxWhileTheLockIsHeld", true, false},
                                         HeldLockCloseCase{"TerminationWhileTheLockIsHeld", true, true},
                                         HeldLockCloseCase{"CloseBox", false, false},
                                         HeldLockCloseCase{"Termination", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Options > Save settings... while another copy holds the profile's lock,
// then the close box: the save waits for the lock once, and the close,
// with its own changes to write, does not go for the lock again. The
// program ends while the other copy still holds it, with the close's
// changes written.
// Fault guarded: the close waited a second whole bound for the lock, so the
// program ended two bounds after the save.
TEST(SaveSettingsHeldProfileLockCloseTest, TheCloseDoesNotWaitForTheLockAgain)
{
    using DesktopWindows::xdotool;
    if (const QString reason = WindowManager::unavailable(); !reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    WindowManager wm;
    ASSERT_TRUE(wm.running());
    TempDir home;
    ProgramRun run;
    onTheDesktop(run, home);
    run.SetEnvironmentValue(QStringLiteral("VELMORA_MESSAGES_TO_STDERR"), QStringLiteral("1"));
    const QString profile = run.ProfilePath();
    const QString lock = profile + QStringLiteral(".lock");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(profile).path()));
    HeldFileLock held(lock);
    ASSERT_TRUE(held.taken()) << "flock did not take the lock";
    FileOpenWatch lockOpens(lock);
    ASSERT_TRUE(lockOpens.watching());

    QProcess program;
    const QString window = DesktopWindows::startProgram(program, run);
    ASSERT_FALSE(window.isEmpty()) << "the main window did not become active";
    const auto windowNamed = [&](const QString& title) {
        const QStringList windows = ProgramRun::VisibleWindows(program.processId());
        return std::any_of(windows.begin(), windows.end(), [&](const QString& shown) {
            return xdotool({QStringLiteral("getwindowname"), shown}) == title;
        });
    };
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    xdotool({QStringLiteral("key"), QStringLiteral("alt+o")});
    ASSERT_TRUE(UserInput::waitFor([&] { return ProgramRun::VisibleWindows(program.processId()).size() > 1; }))
        << "the Options menu did not open";
    xdotool({QStringLiteral("key"), QStringLiteral("a")});
    ASSERT_TRUE(UserInput::waitFor([&] { return windowNamed(QStringLiteral("Save As")); }))
        << "Save settings... showed no dialog";
    const QString saved = home.filePath(QStringLiteral("saved.vmp"));
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), saved});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(UserInput::waitFor([&] { return QFileInfo::exists(saved) && !windowNamed(QStringLiteral("Save As")); }))
        << "the settings were not saved to a file";

    ASSERT_TRUE(WindowManager::clickCloseBox(window.toULongLong()));
    ASSERT_TRUE(ProgramRun::EndsWithin(program, kProgramHangMs)) << "the program did not end";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_EQ(lockOpens.opens(), 1) << "the close went for the lock again";
    EXPECT_TRUE(HeldFileLock::heldByAnother(lock));
    const CProfileStore written(profile);
    EXPECT_TRUE(written.HasEntry(QStringLiteral("Main Frame"), QStringLiteral("Position_rcNormalPosition.right")))
        << "what the close saved was not written";
}
