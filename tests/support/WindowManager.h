#pragma once

// A real window manager (openbox) on the test's X server, and what the X
// server says about the windows: the owner a window manager sees
// (WM_TRANSIENT_FOR) and the stacking order it keeps
// (_NET_CLIENT_LIST_STACKING), the states it keeps for a window
// (_NET_WM_STATE). Asked with xprop, as a user would.

#include "TempDir.h"

#include <QList>
#include <QMargins>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

class QWidget;

class WindowManager
{
public:
    // Starts openbox, where Alt+F4 and the close box close the window, a
    // click raises and activates the window clicked, and waits until it manages
    // the screen. Ended with the object.
    WindowManager();
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // Whether openbox runs and has taken the screen.
    bool running() const { return m_managing; }
    // Whether a window manager of these tests manages the screen now.
    static bool managing();

    // Why these tests cannot run here ("" when they can): an X server
    // (QT_QPA_PLATFORM=xcb), openbox, xprop and xdotool.
    static QString unavailable();

    // The X window that shows `window` now. QWidget::winId() keeps naming the
    // first one after a change of the window's flags made Qt replace it.
    static quint64 id(const QWidget* window);
    // The window that `window` names as its owner, 0 when it names none.
    static quint64 transientFor(quint64 window);
    // xprop's line for a property of a window, as it prints it.
    static QString property(quint64 window, const QString& name);
    // The states the window manager keeps for a window, as atom names
    // ("_NET_WM_STATE_ABOVE" while it keeps the window above the others).
    static QStringList netWmState(quint64 window);
    // The managed windows, bottom first.
    static QList<quint64> stacking();
    // Whether `upper` stands above `lower` in the stacking order (both managed).
    static bool above(quint64 upper, quint64 lower);
    // The window the window manager has made active (0: none).
    static quint64 activeWindow();
    // Makes `window` the active one as a user would, by asking the window
    // manager for it, and waits until the X server and Qt both say it is:
    // on a busy machine the window manager may have moved the focus away
    // a moment ago, and Qt learns of that later.
    static bool makeActive(QWidget* window);
    // Whether the X server shows the window (xwininfo's "IsViewable": mapped,
    // and so are the windows it lies in) and the window manager keeps it
    // neither hidden nor iconic.
    static bool viewable(quint64 window);
    // Where a window's client area lies on the screen, as the X server says.
    static QRect geometry(quint64 window);
    // The frame the window manager drew around a window (its title bar at the top).
    static QMargins frameExtents(quint64 window);
    // Clicks, with the X server's pointer, at a point of the screen.
    static bool clickAt(QPoint point);
    // A click on the close box of a window's frame: the right end of its
    // title bar, where openbox draws it here.
    static bool clickCloseBox(quint64 window);

private:
    TempDir m_folder;
    QProcess m_process;
    bool m_managing = false;
};
