#pragma once

// The real program's windows as the X server shows them, asked with xdotool.

#include <QString>
#include <QStringList>

#include <functional>

class ProgramRun;
class QProcess;

namespace DesktopWindows {

// What xdotool prints (first line), or "" when it fails.
QString xdotool(const QStringList& arguments);
// The program's one window once it is active: made active by the window
// manager or, as a user would, by a click on it; on a busy machine openbox
// may leave a new window unfocused. Empty when it never becomes active.
QString activeMainWindow(const std::function<QStringList()>& windowsOfProgram);
// Starts the real program in `run`'s session and returns its main window
// once active; empty when it did not start or never became active.
QString startProgram(QProcess& program, const ProgramRun& run);

} // namespace DesktopWindows
