// The real program on an X server with a real window manager (openbox):
// the user presses Alt+F4 on the main window while a build runs. The window
// manager turns the key into the desktop's close request; the program
// cancels the build and ends once the worker has finished, with no
// question left open and no temporary file left.

#include "EventWait.h"
#include "PdfCheck.h"
#include "ProgramRun.h"
#include "TempDir.h"
#include "UserInput.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>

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

// What xdotool prints (first line), or "" when it fails.
QString xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(kEventWaitMs) || process.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput()).section(u'\n', 0, 0).trimmed();
}

// Openbox with a configuration of its own: Alt+F4 closes the active window,
// as it does on a user's desktop. Ended when the test ends.
class WindowManager
{
public:
    explicit WindowManager(const QString& folder)
    {
        const QString config = folder + QStringLiteral("/rc.xml");
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew></focus>
  <keyboard><keybind key="A-F4"><action name="Close"/></keybind></keyboard>
</openbox_config>
)");
        file.close();
        m_process.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable"), QStringLiteral("--config-file"), config});
        m_process.waitForStarted();
    }
    ~WindowManager()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(kEventWaitMs)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    bool running() const { return m_process.state() == QProcess::Running; }

private:
    QProcess m_process;
};

QString unavailable()
{
    if (qgetenv("QT_QPA_PLATFORM") != "xcb" || qEnvironmentVariableIsEmpty("DISPLAY"))
        return QStringLiteral("needs an X server (the velmora_app_window_manager_xvfb test)");
    for (const char* tool : {"openbox", "xdotool"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return QStringLiteral("needs %1 (scripts/setup installs it)").arg(QLatin1String(tool));
    }
    return {};
}

} // namespace

// Fault guarded: while the build dialog was modal, Qt dropped the desktop's
// close request for the main window, so Alt+F4 and the close box did
// nothing until the build had ended.
TEST(WindowManagerCloseTest, AltF4OnTheMainWindowDuringABuildEndsTheProgramAfterTheWorker)
{
    if (const QString reason = unavailable(); !reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    TempDir wmFolder;
    WindowManager wm(wmFolder.path());
    ASSERT_TRUE(wm.running());

    // The program opens in the home folder: the photos.
    TempDir home;
    const QStringList sources{QStringLiteral("p0.png"), QStringLiteral("p1.png"), QStringLiteral("p2.png")};
    for (int k = 0; k < int(sources.size()); ++k)
        ASSERT_TRUE(noise(3000, 2000, quint32(k + 1)).save(home.filePath(sources[k]), "PNG", 100));
    ProgramRun run;
    run.SetEnvironmentValue(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    run.SetEnvironmentValue(QStringLiteral("HOME"), home.path());
    QProcess program;
    program.setProcessEnvironment(run.Environment());
    program.start(QStringLiteral(VELMORA_BINARY), {});
    ASSERT_TRUE(program.waitForStarted());
    const QString pid = QString::number(program.processId());
    auto windowsOfProgram = [&] {
        QProcess search;
        search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                 QStringLiteral("--pid"), pid});
        search.waitForFinished(kEventWaitMs);
        return QString::fromLocal8Bit(search.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    };

    // The main window shows and the window manager makes it active.
    QString mainWindow;
    ASSERT_TRUE(UserInput::waitFor([&] {
        const QStringList windows = windowsOfProgram();
        mainWindow = windows.size() == 1 ? windows.first() : QString();
        return !mainWindow.isEmpty() && xdotool({QStringLiteral("getactivewindow")}) == mainWindow;
    })) << "the main window did not become active";
    EXPECT_TRUE(xdotool({QStringLiteral("getwindowname"), mainWindow}).startsWith(QStringLiteral("Velmora PDF Manager")));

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

    const bool ended = ProgramRun::EndsWithin(program, 60000); // generous: the bound is a second or two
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
