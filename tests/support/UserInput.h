#pragma once

// Input sent where a user's goes: keys to the window that has the keyboard
// (so to QApplication::focusWidget(), through the shortcut map), mouse
// buttons to a window at a point (so to whatever widget lies there, with the
// focus changes a click makes), and a real drag with the X server's pointer.
// A test that sends a key straight to the widget it thinks handles it proves
// the handler, not what a user gets.

#include "EventWait.h"

#include <QObject>
#include <QPoint>
#include <QString>
#include <Qt>

#include <functional>

class QWidget;

namespace UserInput {

// Runs the event loop until done() holds, or timeoutMs pass (a hang);
// says whether it held.
bool waitFor(const std::function<bool()>& done, int timeoutMs = kEventWaitMs);

// Shows the window, raises it and waits until it is the active window,
// as a user's click on its title would make it.
bool activate(QWidget* window);

// Waits until the window is the one the keys go to (the focus window).
// Qt calls a window owned by the active one active too, before it has the
// keyboard: that is not enough here.
bool waitForActive(QWidget* window, int timeoutMs = kEventWaitMs);

// The widget the next key goes to (QApplication::focusWidget()).
QWidget* focusWidget();

// A key press and release, delivered to the active popup or the focus window
// and from there to its focus widget, shortcuts first.
void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Types the text one character at a time as pressKey does.
void typeText(const QString& text);

// Mouse buttons at a point of the widget (its centre when at is left out),
// sent to the widget's window at that point: the widget that lies there
// gets them, as it gets a user's. A press in a window that is not active
// makes it active first, as a window manager does.
void mousePress(QWidget* widget, Qt::MouseButton button = Qt::LeftButton, QPoint at = QPoint(-1, -1),
                Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void mouseRelease(QWidget* widget, Qt::MouseButton button = Qt::LeftButton, QPoint at = QPoint(-1, -1),
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void click(QWidget* widget, Qt::MouseButton button = Qt::LeftButton, QPoint at = QPoint(-1, -1),
           Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void doubleClick(QWidget* widget, QPoint at = QPoint(-1, -1));

// Why a real drag cannot run here ("" when it can): it needs an X server
// (QT_QPA_PLATFORM=xcb) and xdotool. Tests skip with this reason.
QString realDragUnavailable();
// Drags with the X server's pointer from a point of one widget to a point of
// another (centres when left out), paced like a hand, through the real
// drag-and-drop path of both; returns once the button is up and the drop
// handled. False when the pointer could not be driven.
bool dragForReal(QWidget* from, QPoint fromAt, QWidget* to, QPoint toAt = QPoint(-1, -1));
// A click with the X server's pointer at a point of the widget (its centre
// when left out): the window manager sees it too. False when the pointer
// could not be driven.
bool clickForReal(QWidget* widget, QPoint at = QPoint(-1, -1));
// A key pressed and released on the X server's keyboard ("b", "Tab",
// "ctrl+a"): it goes to the window the server gives the keyboard, whichever
// that is. False when the keyboard could not be driven.
bool pressKeyForReal(const QString& keys);
// Waits until the X server gives the keyboard to the window of `widget`:
// Qt may still call a window it hid and showed again the focus window
// before the server has given it the keyboard back.
bool waitForKeyboardOnX(QWidget* widget, int timeoutMs = kEventWaitMs);
// Types the text on the X server's keyboard, a key at a time, as
// pressKeyForReal presses keys.
bool typeTextForReal(const QString& text);

// Acts on modal windows and popup menus while the test's own call is
// inside the loop that shows them (a dialog's exec, a message box, a menu,
// a running job): every few milliseconds the open popup, else the active
// modal window, else the active dialog (a job's question), when there is
// one, is offered to act, until act returns
// true (it has done its part). Stops when destroyed.
class ModalScript
{
public:
    explicit ModalScript(std::function<bool(QWidget* window)> act);
    // Whether act has returned true.
    bool done() const { return m_done; }

private:
    void poll();
    QObject m_context;
    std::function<bool(QWidget*)> m_act;
    bool m_done = false;
};

} // namespace UserInput
