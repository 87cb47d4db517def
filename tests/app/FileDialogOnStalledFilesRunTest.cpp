// The real program on an X server with a window manager: the user types
// paths into the name field of Options > Save settings... and Load
// settings..., among them /proc (where /proc/kmsg waits for the kernel) and
// a stalled network mount. The field takes every key, Cancel closes the
// dialog, and SIGTERM ends the program while a dialog is open.

#include "DesktopWindows.h"
#include "EventWait.h"
#include "ProgramRun.h"
#include "StalledFileSystem.h"
#include "TempDir.h"
#include "UserInput.h"
#include "WindowManager.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <sys/stat.h>

namespace {

// What xdotool (or xclip) prints, "" when it fails or does not end.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(kEventWaitMs) || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

using DesktopWindows::xdotool;

class DesktopProgram
{
public:
    DesktopProgram()
    {
        m_run.SetEnvironmentValue(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_run.SetEnvironmentValue(QStringLiteral("HOME"), m_home.path());
    }
    ~DesktopProgram() { ProgramRun::EndsWithin(m_program, 0); }

    QProcess& program() { return m_program; }

    bool start()
    {
        m_mainWindow = DesktopWindows::startProgram(m_program, m_run);
        return !m_mainWindow.isEmpty();
    }

    QStringList windowsOfProgram() const { return ProgramRun::VisibleWindows(m_program.processId()); }

    bool showsWindowNamed(const QString& title) const
    {
        const QStringList windows = windowsOfProgram();
        return std::any_of(windows.begin(), windows.end(), [&](const QString& window) {
            return xdotool({QStringLiteral("getwindowname"), window}) == title;
        });
    }

    // Options > (the item of `key`) from the keyboard; true once the dialog
    // named `title` shows.
    bool openFromOptions(const QString& key, const QString& title)
    {
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), m_mainWindow});
        xdotool({QStringLiteral("key"), QStringLiteral("alt+o")});
        if (!UserInput::waitFor([&] { return windowsOfProgram().size() > 1; }))
            return false;
        xdotool({QStringLiteral("key"), key});
        return UserInput::waitFor([&] { return showsWindowNamed(title); });
    }

private:
    TempDir m_home;
    ProgramRun m_run;
    QProcess m_program;
    QString m_mainWindow;
};

// Types into the focused field, replacing what it held.
void typeInField(const QString& text)
{
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
}

// The field's text as the user gets it out: selected and copied.
QString fieldText()
{
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+c")});
    return run(QStringLiteral("xclip"),
               {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
}

class FileDialogOnStalledFilesRun : public testing::Test
{
protected:
    void SetUp() override
    {
        if (const QString reason = WindowManager::unavailable(); !reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
        if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
            GTEST_SKIP() << "needs xclip (scripts/setup installs it)";
        ASSERT_TRUE(wm.running());
        for (const char* fifo : {"pipe", "x.pdf"})
            ASSERT_EQ(::mkfifo(QFile::encodeName(folder.filePath(QString::fromLatin1(fifo))).constData(), 0600), 0);
        stalled = std::make_unique<StalledFileSystem>(folder.makeDir(QStringLiteral("stalled")),
                                                      QStringList{QStringLiteral("held.vmp"), QStringLiteral("kmsg")});
        if (!stalled->mounted())
            GTEST_SKIP() << stalled->skipReason().toStdString();
        ASSERT_TRUE(desktop.start()) << "the main window did not become active";
    }

    // Types `text` and waits until the field gives it back, or a read of a
    // stalled file holds the program.
    bool typedAndShown(const QString& text)
    {
        typeInField(text);
        QString shown;
        UserInput::waitFor([&] {
            shown = fieldText();
            return shown == text || stalled->waitForHeldRead(0);
        });
        EXPECT_EQ(shown.toStdString(), text.toStdString()) << "the field stopped taking keys";
        return shown == text;
    }

    WindowManager wm;
    TempDir folder;
    std::unique_ptr<StalledFileSystem> stalled;
    DesktopProgram desktop;
};

} // namespace

// Fault guarded: the dialog read /proc/kmsg (and every listed file its name
// did not type) on the GUI thread to choose an icon; the field stopped at
// "/proc/vel" and the program never answered again.
TEST_F(FileDialogOnStalledFilesRun, SaveSettingsTakesTypedPathsAndCancelCloses)
{
    ASSERT_TRUE(desktop.openFromOptions(QStringLiteral("a"), QStringLiteral("Save As")));
    ASSERT_TRUE(typedAndShown(QStringLiteral("/proc/velmora test.vmp")));
    ASSERT_TRUE(typedAndShown(QDir::cleanPath(folder.path()) + QStringLiteral("/x.pdf")));
    ASSERT_TRUE(typedAndShown(stalled->filePath(QStringLiteral("velmora test.vmp"))));
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    EXPECT_TRUE(UserInput::waitFor([&] { return !desktop.showsWindowNamed(QStringLiteral("Save As")); }))
        << "Cancel did not close the dialog";
    EXPECT_TRUE(stalled->opened().isEmpty())
        << "the dialog opened listed files: " << stalled->opened().join(u',').toStdString();
    EXPECT_EQ(desktop.program().state(), QProcess::Running);
}

// Fault guarded: with the GUI thread held by such a read, SIGTERM was never
// heard; and a modal dialog's loop must not keep the program alive.
TEST_F(FileDialogOnStalledFilesRun, SigtermEndsTheProgramWithALoadSettingsDialogOpen)
{
    ASSERT_TRUE(desktop.openFromOptions(QStringLiteral("l"), QStringLiteral("Open")));
    typedAndShown(stalled->path() + QLatin1Char('/'));
    desktop.program().terminate();
    ASSERT_TRUE(ProgramRun::EndsWithin(desktop.program(), kProgramHangMs)) << "SIGTERM did not end the program";
    EXPECT_EQ(desktop.program().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(desktop.program().exitCode(), 0);
}
