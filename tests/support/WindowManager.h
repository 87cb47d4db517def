#pragma once

// A real window manager (openbox) on the test's X server, and what the X
// server says about the windows: the owner a window manager sees
// (WM_TRANSIENT_FOR) and the stacking order it keeps
// (_NET_CLIENT_LIST_STACKING). Asked with xprop, as a user would.

#include "TempDir.h"

#include <QList>
#include <QProcess>
#include <QString>

class WindowManager
{
public:
    // Starts openbox, where Alt+F4 closes the active window and a click
    // raises and activates the window clicked, and waits until it manages
    // the screen. Ended with the object.
    WindowManager();
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // Whether openbox runs and has taken the screen.
    bool running() const { return m_managing; }

    // Why these tests cannot run here ("" when they can): an X server
    // (QT_QPA_PLATFORM=xcb), openbox, xprop and xdotool.
    static QString unavailable();

    // The window that `window` names as its owner, 0 when it names none.
    static quint64 transientFor(quint64 window);
    // xprop's line for a property of a window, as it prints it.
    static QString property(quint64 window, const QString& name);
    // The managed windows, bottom first.
    static QList<quint64> stacking();
    // Whether `upper` stands above `lower` in the stacking order (both managed).
    static bool above(quint64 upper, quint64 lower);
    // The window the window manager has made active (0: none).
    static quint64 activeWindow();

private:
    TempDir m_folder;
    QProcess m_process;
    bool m_managing = false;
};
