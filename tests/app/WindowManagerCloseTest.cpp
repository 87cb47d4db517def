// The real program on an X server with a real window manager (openbox):
// the user presses Alt+F4 on the main window while a build runs. The window
// manager turns the key into the desktop's close request; the program
// cancels the build and ends once the worker has finished, with no
// question left open and no temporary file left.

#include "DesktopWindows.h"
#include "EventWait.h"
#include "ImageFixtures.h"
#include "PdfCheck.h"
#include "ProgramRun.h"
#include "SessionServices.h"
#include "TempDir.h"
#include "UserInput.h"
#include "WindowManager.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// Noise does not compress: each image is seconds of decoding and
// compressing again under the sanitizers.
QImage noise(int width, int height, quint32 seed)
{
    QImage image(width, height, QImage::Format_RGBA8888);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y)
        random.fillRange(reinterpret_cast<quint32*>(image.scanLine(y)), int(image.bytesPerLine() / 4));
    image.setPixelColor(0, 0, QColor(1, 2, 3, 100));
    return image;
}

using DesktopWindows::activeMainWindow;
using DesktopWindows::xdotool;

} // namespace

// Fault guarded: while the build dialog was modal, Qt dropped the desktop's
// close request for the main window, so Alt+F4 and the close box did
// nothing until the build had ended.
TEST(WindowManagerCloseTest, AltF4OnTheMainWindowDuringABuildEndsTheProgramAfterTheWorker)
{
    if (const QString reason = WindowManager::unavailable(); !reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    WindowManager wm;
    ASSERT_TRUE(wm.running());

    // The program opens in the home folder: the photos.
    TempDir home;
    // Enough photos that the build still runs when the close comes, however
    // the machine schedules the test and the program.
    QStringList sources;
    for (int k = 0; k < 6; ++k)
        sources << QStringLiteral("p%1.png").arg(k);
    for (int k = 0; k < int(sources.size()); ++k)
        ASSERT_TRUE(noise(3000, 2000, quint32(k + 1)).save(home.filePath(sources[k]), "PNG", 100));
    ProgramRun run;
    run.SetEnvironmentValue(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    run.SetEnvironmentValue(QStringLiteral("HOME"), home.path());
    QProcess program;
    program.setProcessEnvironment(run.Environment());
    program.start(QStringLiteral(VELMORA_BINARY), {});
    ASSERT_TRUE(program.waitForStarted());
    auto windowsOfProgram = [&] { return ProgramRun::VisibleWindows(program.processId()); };

    const QString mainWindow = activeMainWindow(windowsOfProgram);
    ASSERT_FALSE(mainWindow.isEmpty()) << "the main window did not become active";
    EXPECT_TRUE(
        xdotool({QStringLiteral("getwindowname"), mainWindow}).startsWith(QStringLiteral("Velmora PDF Manager")));

    // Build > Build all files to PDF, from the keyboard. While the folder is
    // still being read the list is empty and the build says "No files has
    // been converted" in a box of its own: Return closes it, and the user
    // tries again.
    const auto building = [&] { return ProgramRun::WrittenInto(program.processId(), home.path(), sources) >= 0; };
    const auto boxShown = [&] {
        const QStringList windows = windowsOfProgram();
        return std::any_of(windows.begin(), windows.end(), [](const QString& window) {
            return xdotool({QStringLiteral("getwindowname"), window}) == QStringLiteral("Building...");
        });
    };
    bool begun = false;
    for (int attempt = 0; attempt < 20 && !begun; ++attempt) {
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), mainWindow});
        xdotool({QStringLiteral("key"), QStringLiteral("alt+b")});
        ASSERT_TRUE(UserInput::waitFor([&] { return windowsOfProgram().size() > 1; })) << "the Build menu did not open";
        xdotool({QStringLiteral("key"), QStringLiteral("a")});
        ASSERT_TRUE(UserInput::waitFor([&] { return building() || boxShown(); })) << "the build did not begin";
        begun = building();
        if (!begun) {
            xdotool({QStringLiteral("key"), QStringLiteral("Return")});
            ASSERT_TRUE(UserInput::waitFor([&] { return windowsOfProgram() == QStringList{mainWindow}; }));
        }
    }
    ASSERT_TRUE(begun) << "the build did not begin";

    // Alt+F4 on the main window, through the window manager.
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), mainWindow});
    ASSERT_EQ(xdotool({QStringLiteral("getactivewindow")}), mainWindow) << "the build dialog keeps the main window";
    ASSERT_GE(ProgramRun::WrittenInto(program.processId(), home.path(), sources), 0) << "the build ended too soon";
    xdotool({QStringLiteral("key"), QStringLiteral("alt+F4")});

    const bool ended =
        ProgramRun::EndsWithin(program, kProgramHangMs); // a hang bound: the close itself takes a second or two
    ASSERT_TRUE(ended) << "the program kept running (a question left open, or the close was not heard)";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);

    // What the build finished before the cancel is whole; nothing else is left.
    QStringList left = home.fileNames();
    for (const QString& name : sources)
        left.removeAll(name);
    for (const QString& name : left) {
        EXPECT_TRUE(name.endsWith(QStringLiteral(".pdf")) && sources.contains(name.chopped(4) + QStringLiteral(".png")))
            << name.toStdString();
        QString report;
        EXPECT_TRUE(PdfCheck::qpdfCheck(home.filePath(name), &report)) << report.toStdString();
    }
    EXPECT_LT(left.size(), sources.size()) << "the build was not cancelled";
    EXPECT_TRUE(QDir(run.DataHome()).entryList(QDir::Files).isEmpty());
}

namespace {

// The real program on the desktop, in a home folder of its own, building
// "All to One" from what that folder holds; its messages go to standard
// error (the "Enter PDF File Password" prompt, no message box, still shows).
class DesktopBuild
{
public:
    explicit DesktopBuild(const QStringList& sources)
        : m_sources(sources)
    {
        QSettings profile(m_run.ProfilePath(), QSettings::IniFormat);
        profile.setValue(QStringLiteral("Settings/GeneralSettings/GeneralSettings_BuildMode"), 1);
        profile.setValue(QStringLiteral("Settings/GeneralSettings/GeneralSettings_DestinationPDFFileNameOptions"), 1);
        profile.setValue(QStringLiteral("Settings/GeneralSettings/GeneralSettings_DestinationPDFFileNameString"),
                         QStringLiteral("Album"));
        profile.sync();
        m_run.SetEnvironmentValue(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_run.SetEnvironmentValue(QStringLiteral("HOME"), m_home.path());
        m_run.SetEnvironmentValue(QStringLiteral("VELMORA_MESSAGES_TO_STDERR"), QStringLiteral("1"));
    }

    QString filePath(const QString& name) const { return m_home.filePath(name); }
    QProcess& program() { return m_program; }

    // A value of the General settings page, before start().
    void setGeneral(const QString& name, const QVariant& value)
    {
        QSettings profile(m_run.ProfilePath(), QSettings::IniFormat);
        profile.setValue(QStringLiteral("Settings/GeneralSettings/GeneralSettings_") + name, value);
        profile.sync();
    }

    // The program's environment, before start().
    void setEnvironmentValue(const QString& name, const QString& value) { m_run.SetEnvironmentValue(name, value); }
    // Message boxes shown as the user sees them, not on standard error.
    void showMessageBoxes() { m_run.RemoveEnvironmentValue(QStringLiteral("VELMORA_MESSAGES_TO_STDERR")); }

    bool start()
    {
        m_mainWindow = DesktopWindows::startProgram(m_program, m_run);
        return !m_mainWindow.isEmpty();
    }

    QString mainWindow() const { return m_mainWindow; }

    QStringList windowsOfProgram() const { return ProgramRun::VisibleWindows(m_program.processId()); }

    // The program's window with this title, "" while none shows.
    QString windowNamed(const QString& title) const
    {
        for (const QString& window : windowsOfProgram()) {
            if (xdotool({QStringLiteral("getwindowname"), window}) == title)
                return window;
        }
        return {};
    }

    bool building() const
    {
        return ProgramRun::WrittenInto(m_program.processId(), m_home.path(), m_sources) >= 0
               || !windowNamed(QStringLiteral("Creating Destination PDF File")).isEmpty();
    }

    // Build > Build all files to PDF, from the keyboard. While the folder is
    // still being read the list is empty and the build ends at once with a
    // message: the user tries again.
    bool startBuild()
    {
        for (int attempt = 0; attempt < 20; ++attempt) {
            // A try taken for refused may still have built (its window and
            // its ending both passed between two looks): a second try would
            // build again, under a new name.
            if (attempt > 0 && !outputs().isEmpty())
                return true;
            xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), m_mainWindow});
            xdotool({QStringLiteral("key"), QStringLiteral("alt+b")});
            if (!UserInput::waitFor([&] { return windowsOfProgram().size() > 1; }, 30000))
                return false;
            xdotool({QStringLiteral("key"), QStringLiteral("a")});
            const qsizetype before = m_stderr.size();
            // A quick build may have ended already.
            const auto begun = [&] {
                return building() || readMessages().mid(before).contains(QStringLiteral("Building complete"));
            };
            // Said on standard error, or shown as a box.
            const auto refused = [&] {
                return readMessages().mid(before).contains(QStringLiteral("No files has been converted"))
                       || !windowNamed(QStringLiteral("Building...")).isEmpty();
            };
            if (!UserInput::waitFor([&] { return begun() || refused(); }))
                return false;
            if (begun())
                return true;
            if (!windowNamed(QStringLiteral("Building...")).isEmpty()) {
                xdotool({QStringLiteral("key"), QStringLiteral("Return")});
                if (!UserInput::waitFor([&] { return windowNamed(QStringLiteral("Building...")).isEmpty(); }))
                    return false;
            }
        }
        return false;
    }

    // What the program has said on standard error so far.
    QString readMessages()
    {
        m_stderr += QString::fromLocal8Bit(m_program.readAllStandardError());
        return m_stderr;
    }

    bool ends() { return ProgramRun::EndsWithin(m_program, kProgramHangMs); }

    // What the home folder holds besides the sources.
    QStringList outputs() const
    {
        QStringList left = m_home.fileNames();
        for (const QString& name : m_sources)
            left.removeAll(name);
        return left;
    }

    // The destinations left in the home folder, each checked by qpdf.
    QStringList checkedOutputs() const
    {
        const QStringList left = outputs();
        for (const QString& name : left) {
            QString report;
            EXPECT_TRUE(PdfCheck::qpdfCheck(m_home.filePath(name), &report)) << report.toStdString();
        }
        return left;
    }

    bool noTemporaryFiles() const { return QDir(m_run.DataHome()).entryList(QDir::Files).isEmpty(); }

private:
    QStringList m_sources;
    TempDir m_home;
    ProgramRun m_run;
    QProcess m_program;
    QString m_mainWindow;
    QString m_stderr;
};

// a.png, b-locked.pdf (one page, owner password "owner") and c.png in the
// build's folder; `scratch` takes the locked file's plain original.
bool writeSourcesWithALockedOne(const DesktopBuild& build, const TempDir& scratch)
{
    const QString plain = scratch.filePath(QStringLiteral("plain.pdf"));
    return ImageFixtures::pattern(64, 48, 1).save(build.filePath(QStringLiteral("a.png")), "PNG")
           && ImageFixtures::writePdf(plain, {QSizeF(300, 400)})
           && ImageFixtures::encryptPdf(plain, build.filePath(QStringLiteral("b-locked.pdf")), QString(),
                                        QStringLiteral("owner"), 256, true, {QStringLiteral("--modify=none")})
           && ImageFixtures::pattern(64, 48, 2).save(build.filePath(QStringLiteral("c.png")), "PNG");
}

// Three sources of which the second is protected by an owner password: the
// build stops at its "Enter PDF File Password" prompt.
class QuitAtThePromptTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (const QString reason = WindowManager::unavailable(); !reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
        ASSERT_TRUE(wm.running());
        ASSERT_TRUE(writeSourcesWithALockedOne(build, plainFolder));
        ASSERT_TRUE(build.start()) << "the main window did not become active";
        ASSERT_TRUE(build.startBuild()) << "the build did not begin";
        ASSERT_TRUE(UserInput::waitFor([&] { return !prompt().isEmpty(); })) << "no password prompt";
    }

    QString prompt() const { return build.windowNamed(QStringLiteral("Enter PDF File Password")); }

    WindowManager wm;
    TempDir plainFolder;
    DesktopBuild build{{QStringLiteral("a.png"), QStringLiteral("b-locked.pdf"), QStringLiteral("c.png")}};
};

} // namespace

// Fault guarded: while the password prompt was open (a modal dialog), Qt
// dropped the main window's close requests: the close box did nothing.
TEST_F(QuitAtThePromptTest, CloseBoxOfTheMainWindowEndsTheProgram)
{
    ASSERT_TRUE(WindowManager::clickCloseBox(build.mainWindow().toULongLong()));
    ASSERT_TRUE(build.ends()) << "the program kept running after the close box";
    EXPECT_EQ(build.program().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(build.program().exitCode(), 0);
    EXPECT_FALSE(build.readMessages().contains(QStringLiteral("successful"))) << build.readMessages().toStdString();
    build.checkedOutputs();
    EXPECT_TRUE(build.noTemporaryFiles());
}

// Alt+F4 on the prompt answers as its Cancel does: the source is skipped,
// the build goes on, and the ending names the source it skipped.
// Fault guarded: the build ended with "Building complete successful."
TEST_F(QuitAtThePromptTest, AltF4OnThePromptSkipsTheSourceAndTheEndingNamesIt)
{
    // What was said before (a first try on a folder still being read) is not the ending.
    const qsizetype before = build.readMessages().size();
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), prompt()});
    xdotool({QStringLiteral("key"), QStringLiteral("alt+F4")});
    // The ending follows the questions, whose caption is the same.
    const auto ended = [&] {
        const QString said = build.readMessages().mid(before);
        return said.contains(QStringLiteral("Building complete")) || said.contains(QStringLiteral("has been canceled"))
               || said.contains(QStringLiteral("No files has been converted"));
    };
    ASSERT_TRUE(UserInput::waitFor(ended)) << "the build did not end";
    const QString ending = build.readMessages().mid(before);
    EXPECT_FALSE(ending.contains(QStringLiteral("successful"))) << ending.toStdString();
    EXPECT_TRUE(ending.contains(QStringLiteral("\"b-locked.pdf\""))) << ending.toStdString();
    EXPECT_TRUE(build.program().state() == QProcess::Running) << "the program ended with the build";
    const QStringList outputs = build.checkedOutputs();
    ASSERT_EQ(outputs.size(), 1) << outputs.join(u',').toStdString();
    EXPECT_EQ(PdfCheck::pageCount(build.filePath(outputs.first())), 2);
    build.program().terminate();
    EXPECT_TRUE(build.ends());
}

namespace {

// The build window's Cancel button: the last of its row along the bottom.
bool clickCancelOfBuildWindow(const QString& window)
{
    // The X tools asked for the place and the click are processes of their
    // own: on a busy machine one may fail to run, and the user clicks again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QRect client = WindowManager::geometry(window.toULongLong());
        if (!client.isEmpty() && WindowManager::clickAt(client.bottomRight() - QPoint(40, 22)))
            return true;
    }
    return false;
}

// The build window's Background button: the third of the four.
bool clickBackgroundOfBuildWindow(const QString& window)
{
    const QRect client = WindowManager::geometry(window.toULongLong());
    if (client.isEmpty())
        return false;
    return WindowManager::clickAt(QPoint(client.left() + client.width() * 5 / 8, client.bottom() - 22));
}

enum class Question { Password, NewFileName };
enum class Stop { CancelButton, CloseBox };

struct StopAtTheQuestionCase {
    const char* name;
    Question question;
    Stop stop;
};

// The build of three sources (the second protected by an owner password)
// into a destination folder of its own, brought to one of its questions.
class BuildAtAQuestion
{
protected:
    // Starts the program, begins the build and waits for the window titled
    // `title`; `prepare` sets the profile before the start.
    void reachTheQuestion(const QString& title, const std::function<void()>& prepare)
    {
        ASSERT_TRUE(wm.running());
        ASSERT_TRUE(writeSourcesWithALockedOne(build, scratch));
        build.setGeneral(QStringLiteral("DestinationPDFFilePathOptions"), 1);
        build.setGeneral(QStringLiteral("DestinationPDFFilePathString"), destination.path());
        ASSERT_NO_FATAL_FAILURE(prepare());
        ASSERT_TRUE(build.start()) << "the main window did not become active";
        ASSERT_TRUE(build.startBuild()) << "the build did not begin";
        ASSERT_TRUE(UserInput::waitFor([&] { return !build.windowNamed(title).isEmpty(); })) << "no question";
        buildWindow = build.windowNamed(QStringLiteral("Creating Destination PDF File"));
        ASSERT_FALSE(buildWindow.isEmpty());
    }

    QString album() const { return destination.filePath(QStringLiteral("Album.pdf")); }

    // Moves a window off the build window, whose buttons it may cover.
    void moveAside(const QString& window)
    {
        xdotool(
            {QStringLiteral("windowmove"), QStringLiteral("--sync"), window, QStringLiteral("0"), QStringLiteral("0")});
        const QRect buildArea = WindowManager::geometry(buildWindow.toULongLong())
                                    .marginsAdded(WindowManager::frameExtents(buildWindow.toULongLong()));
        ASSERT_TRUE(UserInput::waitFor([&] {
            return !WindowManager::geometry(window.toULongLong()).intersects(buildArea);
        })) << "a window stays over the build window";
    }

    WindowManager wm;
    TempDir scratch;
    TempDir destination;
    DesktopBuild build{{QStringLiteral("a.png"), QStringLiteral("b-locked.pdf"), QStringLiteral("c.png")}};
    QString buildWindow;
};

// The build window stopped by the user while one of the job's questions
// waits for an answer: "Enter PDF File Password" at the second of three
// sources, or "Get New PDF File Name" for the "All to One" destination that
// exists already.
class StopAtTheQuestionTest : public testing::TestWithParam<StopAtTheQuestionCase>, protected BuildAtAQuestion
{
protected:
    void SetUp() override
    {
        if (const QString reason = WindowManager::unavailable(); !reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
        reachTheQuestion(questionTitle(), [&] {
            if (GetParam().question == Question::NewFileName) {
                // Ask for a new name when the destination exists: it does.
                ASSERT_TRUE(
                    ImageFixtures::writePdf(album(), {QSizeF(200, 200), QSizeF(200, 200)}, QStringLiteral("Old")));
                build.setGeneral(QStringLiteral("WhenDestinationPDFFileExistedOptions"), 3);
            }
        });
    }

    QString questionTitle() const
    {
        return GetParam().question == Question::Password ? QStringLiteral("Enter PDF File Password")
                                                         : QStringLiteral("Get New PDF File Name");
    }
    QString question() const { return build.windowNamed(questionTitle()); }
};

} // namespace

// Fault guarded: Cancel and the close box of the build window did nothing
// while a question was open: the worker waited for its answer, and the
// build went on only once the user had answered it.
TEST_P(StopAtTheQuestionTest, TheQuestionClosesAndTheBuildStops)
{
    const qsizetype before = build.readMessages().size();
    // The question stands over its window's title bar and buttons: the user
    // drags it aside first.
    moveAside(question());
    if (GetParam().stop == Stop::CancelButton)
        ASSERT_TRUE(clickCancelOfBuildWindow(buildWindow));
    else
        ASSERT_TRUE(WindowManager::clickCloseBox(buildWindow.toULongLong()));

    ASSERT_TRUE(UserInput::waitFor([&] { return question().isEmpty(); })) << "the question stayed open";
    ASSERT_TRUE(UserInput::waitFor([&] {
        return build.windowNamed(QStringLiteral("Creating Destination PDF File")).isEmpty()
               && build.readMessages().mid(before).contains(QStringLiteral("Building"));
    })) << "the build did not end";
    const QString ending = build.readMessages().mid(before);
    EXPECT_TRUE(ending.contains(QStringLiteral("Building process has been canceled."))) << ending.toStdString();
    EXPECT_FALSE(ending.contains(QStringLiteral("Can't load"))) << ending.toStdString();
    EXPECT_EQ(build.program().state(), QProcess::Running) << "the program ended with the build";
    EXPECT_TRUE(build.windowsOfProgram().contains(build.mainWindow())) << "the main window is gone";

    // The sources are as they were; the one destination holds what was placed before the stop.
    EXPECT_TRUE(build.checkedOutputs().isEmpty());
    QString report;
    ASSERT_TRUE(PdfCheck::qpdfCheck(album(), &report)) << report.toStdString();
    // The old file (two pages) is kept; the stopped build placed a.png alone.
    EXPECT_EQ(PdfCheck::pageCount(album()), GetParam().question == Question::NewFileName ? 2 : 1);
    EXPECT_EQ(QDir(destination.path()).entryList(QDir::Files), QStringList{QStringLiteral("Album.pdf")});
    EXPECT_TRUE(build.noTemporaryFiles());
    build.program().terminate();
    EXPECT_TRUE(build.ends());
}

INSTANTIATE_TEST_SUITE_P(
    BuildWindow, StopAtTheQuestionTest,
    testing::Values(StopAtTheQuestionCase{"PasswordCancel", Question::Password, Stop::CancelButton},
                    StopAtTheQuestionCase{"PasswordCloseBox", Question::Password, Stop::CloseBox},
                    StopAtTheQuestionCase{"NewNameCancel", Question::NewFileName, Stop::CancelButton},
                    StopAtTheQuestionCase{"NewNameCloseBox", Question::NewFileName, Stop::CloseBox}),
    [](const testing::TestParamInfo<StopAtTheQuestionCase>& info) { return info.param.name; });

// Background while the password prompt waits: the prompt stays on screen,
// and its answer lets the build finish. Fault guarded: the build window,
// the main window and the prompt all became iconic, and the build waited
// for an answer nobody could see.
TEST_F(QuitAtThePromptTest, BackgroundKeepsThePromptOnScreen)
{
    const QString buildWindow = build.windowNamed(QStringLiteral("Creating Destination PDF File"));
    ASSERT_FALSE(buildWindow.isEmpty());
    const qsizetype before = build.readMessages().size();
    const quint64 question = prompt().toULongLong();
    ASSERT_TRUE(clickBackgroundOfBuildWindow(buildWindow));
    // The user turns to the prompt with a click on its title bar.
    const QRect client = WindowManager::geometry(question);
    ASSERT_TRUE(WindowManager::clickAt(
        QPoint(client.center().x(), client.top() - WindowManager::frameExtents(question).top() / 2)));
    ASSERT_TRUE(UserInput::waitFor([&] { return WindowManager::activeWindow() == question; }))
        << "the prompt was hidden";
    EXPECT_TRUE(WindowManager::viewable(question)) << "the prompt was hidden";
    EXPECT_TRUE(WindowManager::viewable(buildWindow.toULongLong())) << "the build window was hidden";

    // The owner password, twice, and Ok.
    xdotool({QStringLiteral("type"), QStringLiteral("owner")});
    xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
    xdotool({QStringLiteral("type"), QStringLiteral("owner")});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(UserInput::waitFor([&] {
        return build.readMessages().mid(before).contains(QStringLiteral("Building"));
    })) << "the build did not end";
    const QString ending = build.readMessages().mid(before);
    EXPECT_TRUE(ending.contains(QStringLiteral("Building complete successful."))) << ending.toStdString();
    const QStringList outputs = build.checkedOutputs();
    ASSERT_EQ(outputs.size(), 1) << outputs.join(u',').toStdString();
    EXPECT_EQ(PdfCheck::pageCount(build.filePath(outputs.first())), 3);
    EXPECT_EQ(build.program().state(), QProcess::Running);
    build.program().terminate();
    EXPECT_TRUE(build.ends());
}

// File > Exit chosen with the mouse while a build runs cancels it and ends
// the program. Fault guarded: the main window's menus did not open.
TEST(WindowManagerCloseTest, FileExitDuringABuildEndsTheProgram)
{
    if (const QString reason = WindowManager::unavailable(); !reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    WindowManager wm;
    ASSERT_TRUE(wm.running());
    // Enough photos that the build still runs when the close comes, however
    // the machine schedules the test and the program.
    QStringList sources;
    for (int k = 0; k < 6; ++k)
        sources << QStringLiteral("p%1.png").arg(k);
    DesktopBuild build(sources);
    for (int k = 0; k < int(sources.size()); ++k)
        ASSERT_TRUE(noise(3000, 2000, quint32(k + 1)).save(build.filePath(sources[k]), "PNG", 100));
    ASSERT_TRUE(build.start()) << "the main window did not become active";
    ASSERT_TRUE(build.startBuild()) << "the build did not begin";

    // A click on "File" in the main window's menu bar, then "E&xit" by its key.
    const qsizetype windowsBefore = build.windowsOfProgram().size();
    const QRect mainWindow = WindowManager::geometry(build.mainWindow().toULongLong());
    ASSERT_TRUE(WindowManager::clickAt(mainWindow.topLeft() + QPoint(16, 10)));
    ASSERT_TRUE(UserInput::waitFor([&] { return build.windowsOfProgram().size() > windowsBefore; }, 30000))
        << "the File menu did not open";
    ASSERT_TRUE(build.building()) << "the build ended too soon";
    xdotool({QStringLiteral("key"), QStringLiteral("x")});

    ASSERT_TRUE(build.ends()) << "the program kept running after File > Exit";
    EXPECT_EQ(build.program().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(build.program().exitCode(), 0);
    EXPECT_FALSE(build.readMessages().contains(QStringLiteral("successful"))) << build.readMessages().toStdString();
    EXPECT_LE(build.checkedOutputs().size(), 1) << "a cancelled All-to-One build keeps at most its one file";
    EXPECT_TRUE(build.noTemporaryFiles());
}

namespace {

enum class PasswordBox { Invalid, Mismatch };

struct CancelAtThePasswordBoxCase {
    const char* name;
    PasswordBox box;
    Stop stop;
};

// The build of three sources stopped at a box of the password exchange for
// the second, a protected one: "Current owner password is invalid, please
// enter again." after a wrong password, or "Owner password do not match,
// please enter again." over the question. Boxes show as the user sees them.
class CancelAtThePasswordBoxTest : public testing::TestWithParam<CancelAtThePasswordBoxCase>, protected BuildAtAQuestion
{
protected:
    void SetUp() override
    {
        if (const QString reason = WindowManager::unavailable(); !reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
        reachTheQuestion(QStringLiteral("Enter PDF File Password"), [&] { build.showMessageBoxes(); });
    }

    QString question() const { return build.windowNamed(QStringLiteral("Enter PDF File Password")); }
    QString box() const { return build.windowNamed(QStringLiteral("Enter PDF Password")); }
    QString ending() const { return build.windowNamed(QStringLiteral("Building...")); }
};

} // namespace

// A wrong password (or two that differ) typed into the question, and the
// build window's Cancel or close box pressed while the box that says so is
// open: the box closes, the job ends with what it placed before, and no
// question opens again. Fault guarded: Cancel closed the "invalid" box, and
// the worker, which did not look at the job's state, asked for the
// password again.
TEST_P(CancelAtThePasswordBoxTest, NoQuestionOpensAgainAndTheJobEnds)
{
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), question()});
    xdotool({QStringLiteral("type"), QStringLiteral("wrong")});
    xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
    xdotool({QStringLiteral("type"),
             GetParam().box == PasswordBox::Invalid ? QStringLiteral("wrong") : QStringLiteral("other")});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(UserInput::waitFor([&] { return !box().isEmpty(); })) << "no box said the password was refused";
    if (GetParam().box == PasswordBox::Invalid) {
        ASSERT_TRUE(question().isEmpty()) << "the question stays under its box";
    } else {
        moveAside(question());
    }
    moveAside(box());
    if (GetParam().stop == Stop::CancelButton)
        ASSERT_TRUE(clickCancelOfBuildWindow(buildWindow));
    else
        ASSERT_TRUE(WindowManager::clickCloseBox(buildWindow.toULongLong()));

    // The ending's box comes once the job has stopped.
    ASSERT_TRUE(UserInput::waitFor([&] { return !ending().isEmpty(); }))
        << (question().isEmpty() ? "the job did not end" : "the password question opened again");
    EXPECT_TRUE(question().isEmpty()) << "the password question opened again";
    EXPECT_TRUE(box().isEmpty()) << "the box stayed open";
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), ending()});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(UserInput::waitFor([&] {
        return build.windowNamed(QStringLiteral("Creating Destination PDF File")).isEmpty();
    })) << "the build window stayed";
    EXPECT_TRUE(question().isEmpty()) << "the password question opened again";
    EXPECT_EQ(build.program().state(), QProcess::Running) << "the program ended with the build";

    // a.png alone was placed: the job stopped at the protected source.
    QString report;
    ASSERT_TRUE(PdfCheck::qpdfCheck(album(), &report)) << report.toStdString();
    EXPECT_EQ(PdfCheck::pageCount(album()), 1);
    EXPECT_EQ(QDir(destination.path()).entryList(QDir::Files), QStringList{QStringLiteral("Album.pdf")});
    EXPECT_TRUE(build.checkedOutputs().isEmpty());
    EXPECT_TRUE(build.noTemporaryFiles());
    build.program().terminate();
    EXPECT_TRUE(build.ends());
}

INSTANTIATE_TEST_SUITE_P(
    PasswordExchange, CancelAtThePasswordBoxTest,
    testing::Values(CancelAtThePasswordBoxCase{"InvalidCancel", PasswordBox::Invalid, Stop::CancelButton},
                    CancelAtThePasswordBoxCase{"InvalidCloseBox", PasswordBox::Invalid, Stop::CloseBox},
                    CancelAtThePasswordBoxCase{"MismatchCancel", PasswordBox::Mismatch, Stop::CancelButton},
                    CancelAtThePasswordBoxCase{"MismatchCloseBox", PasswordBox::Mismatch, Stop::CloseBox}),
    [](const testing::TestParamInfo<CancelAtThePasswordBoxCase>& info) { return info.param.name; });

namespace {

struct SilentBusBuildCase {
    const char* name;
    const char* variable; // the bus the program is pointed at
};

class MainWindowBuildOnASilentBusTest : public testing::TestWithParam<SilentBusBuildCase>
{
};

} // namespace

// The main window's build on a desktop whose system or session bus takes
// the connection and never says a word: the build finishes, the program
// never gave up on the bus before its PDF was in place (nothing waited for
// it), and the window answers the keyboard. Fault guarded: the build window
// was made on the GUI thread's wait for the system bus, which gave up only
// after 25 s; the window answered nothing meanwhile.
TEST_P(MainWindowBuildOnASilentBusTest, TheBuildFinishesAndTheWindowAnswers)
{
    if (const QString reason = WindowManager::unavailable(); !reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    WindowManager wm;
    ASSERT_TRUE(wm.running());
    SilentBus silent;
    ASSERT_FALSE(silent.address().isEmpty());
    const QStringList sources{QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png")};
    DesktopBuild build(sources);
    for (int k = 0; k < int(sources.size()); ++k)
        ASSERT_TRUE(ImageFixtures::pattern(64, 48, k).save(build.filePath(sources[k]), "PNG"));
    build.setEnvironmentValue(QString::fromLatin1(GetParam().variable), QString::fromLatin1(silent.address()));
    ASSERT_TRUE(build.start()) << "the main window did not become active";
    const qsizetype before = build.readMessages().size();
    ASSERT_TRUE(build.startBuild()) << "the build did not begin";

    bool gaveUpFirst = false;
    const QString album = build.filePath(QStringLiteral("Album.pdf"));
    ASSERT_TRUE(UserInput::waitFor([&] {
        const bool closed = silent.anyClosed();
        gaveUpFirst = gaveUpFirst || (closed && !QFile::exists(album));
        return build.readMessages().mid(before).contains(QStringLiteral("Building complete"));
    })) << "the build did not end";
    EXPECT_FALSE(gaveUpFirst) << "the program waited for the bus until it gave up, before it built";
    EXPECT_GE(silent.connections(), 1) << "the bus was never asked";
    EXPECT_TRUE(build.readMessages().mid(before).contains(QStringLiteral("Building complete successful.")));
    const QStringList outputs = build.checkedOutputs();
    ASSERT_EQ(outputs, QStringList{QStringLiteral("Album.pdf")}) << build.readMessages().toStdString();
    EXPECT_EQ(PdfCheck::pageCount(album), 3);

    // The window answers: the Build menu opens from the keyboard.
    ASSERT_TRUE(UserInput::waitFor([&] {
        return build.windowNamed(QStringLiteral("Creating Destination PDF File")).isEmpty();
    })) << "the build window stayed";
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), build.mainWindow()});
    xdotool({QStringLiteral("key"), QStringLiteral("alt+b")});
    EXPECT_TRUE(UserInput::waitFor([&] { return build.windowsOfProgram().size() > 1; })) << "the menu did not open";
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    build.program().terminate();
    EXPECT_TRUE(build.ends());
}

INSTANTIATE_TEST_SUITE_P(Buses, MainWindowBuildOnASilentBusTest,
                         testing::Values(SilentBusBuildCase{"SystemBus", "DBUS_SYSTEM_BUS_ADDRESS"},
                                         SilentBusBuildCase{"SessionBus", "DBUS_SESSION_BUS_ADDRESS"}),
                         [](const testing::TestParamInfo<SilentBusBuildCase>& info) { return info.param.name; });

// "Get New PDF File Name" for the "All to One" destination that exists
// already: the user types a name and presses Return, and the build writes
// the PDF under that name beside the old file, which it leaves as it was.
// Fault guarded: the question opened with the cursor on its first button,
// so the typed name went nowhere and Return was refused with "Please enter
// PDF file name.".
TEST(NewFileNameQuestionTest, TheTypedNameLandsInTheNameField)
{
    if (const QString reason = WindowManager::unavailable(); !reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    WindowManager wm;
    ASSERT_TRUE(wm.running());
    const QStringList sources{QStringLiteral("a.png"), QStringLiteral("b.png")};
    DesktopBuild build(sources);
    for (int k = 0; k < int(sources.size()); ++k)
        ASSERT_TRUE(ImageFixtures::pattern(64, 48, k).save(build.filePath(sources[k]), "PNG"));
    TempDir destination;
    const QString album = destination.filePath(QStringLiteral("Album.pdf"));
    ASSERT_TRUE(ImageFixtures::writePdf(album, {QSizeF(200, 200), QSizeF(200, 200), QSizeF(200, 200)}));
    build.setGeneral(QStringLiteral("WhenDestinationPDFFileExistedOptions"), 3);
    build.setGeneral(QStringLiteral("DestinationPDFFilePathOptions"), 1);
    build.setGeneral(QStringLiteral("DestinationPDFFilePathString"), destination.path());
    ASSERT_TRUE(build.start()) << "the main window did not become active";
    ASSERT_TRUE(build.startBuild()) << "the build did not begin";
    const auto question = [&] { return build.windowNamed(QStringLiteral("Get New PDF File Name")); };
    ASSERT_TRUE(UserInput::waitFor([&] { return !question().isEmpty(); })) << "no question";
    const qsizetype before = build.readMessages().size();

    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), question()});
    xdotool({QStringLiteral("type"), QStringLiteral("Fresh")});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(UserInput::waitFor([&] {
        const QString said = build.readMessages().mid(before);
        return said.contains(QStringLiteral("Building complete")) || said.contains(QStringLiteral("Please enter"));
    })) << "the build did not end";
    const QString said = build.readMessages().mid(before);
    EXPECT_TRUE(said.contains(QStringLiteral("Building complete successful."))) << said.toStdString();
    const QString fresh = destination.filePath(QStringLiteral("Fresh.pdf"));
    QString report;
    ASSERT_TRUE(PdfCheck::qpdfCheck(fresh, &report)) << report.toStdString();
    EXPECT_EQ(PdfCheck::pageCount(fresh), 2);
    EXPECT_EQ(PdfCheck::pageCount(album), 3) << "the old file was touched";
    build.program().terminate();
    EXPECT_TRUE(build.ends());
}
