/*
 * Watches and activates the program's windows from outside by running xdotool as a child process:
 * startProgram launches the program and lets activeMainWindow poll its visible windows until a
 * single one is the active window.
 */
#include "DesktopWindows.h"

#include "EventWait.h"
#include "ProgramRun.h"
#include "UserInput.h"

#include <QProcess>

namespace DesktopWindows {

QString xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(kEventWaitMs) || process.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput()).section(u'\n', 0, 0).trimmed();
}

QString activeMainWindow(const std::function<QStringList()>& windowsOfProgram)
{
    QString window;
    const bool active = UserInput::waitFor(
        [&] {
            const QStringList windows = windowsOfProgram();
            window = windows.size() == 1 ? windows.first() : QString();
            if (window.isEmpty())
                return false;
            if (xdotool({QStringLiteral("getactivewindow")}) == window)
                return true;
            // The request is judged only by the next poll's getactivewindow, so one that the
            // window manager ignored is simply made again.
            xdotool({QStringLiteral("windowactivate"), window});
            return false;
        },
        kEventWaitMs);
    // `window` may still hold a window that was seen but never became active, so the outcome of
    // the wait decides.
    return active ? window : QString();
}

QString startProgram(QProcess& program, const ProgramRun& run)
{
    program.setProcessEnvironment(run.Environment());
    program.start(QStringLiteral(VELMORA_BINARY), {});
    if (!program.waitForStarted())
        return {};
    return activeMainWindow([&program] { return ProgramRun::VisibleWindows(program.processId()); });
}

} // namespace DesktopWindows
