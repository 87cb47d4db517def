#include "UserInput.h"

#include "WindowManager.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace UserInput {

namespace {

// The window a user's key goes to: an open popup holds the keyboard, then a
// modal dialog, then the window the platform gave the focus.
QWindow* keyWindow()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->windowHandle();
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal->windowHandle();
    if (QWindow* focused = QGuiApplication::focusWindow())
        return focused;
    if (QWidget* active = QApplication::activeWindow())
        return active->windowHandle();
    return nullptr;
}

QPoint pointIn(QWidget* widget, QPoint at)
{
    return at.x() < 0 || at.y() < 0 ? widget->rect().center() : at;
}

// A press in a window that is not active makes it active first, as a
// window manager does; not while a popup is open or a modal window blocks it.
void activateForPress(QWidget* top)
{
    if (QApplication::activePopupWidget() || top->isActiveWindow() || (top->windowFlags() & Qt::Popup) == Qt::Popup)
        return;
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != top)
        return;
    activate(top);
}

// The widget's window and the point in that window's coordinates.
std::pair<QWindow*, QPoint> windowPoint(QWidget* widget, QPoint at)
{
    QWidget* top = widget->window();
    activateForPress(top);
    return {top->windowHandle(), widget->mapTo(top, pointIn(widget, at))};
}

// Runs xdotool with the arguments, the event loop turning while it runs.
bool runXdotool(const QStringList& arguments)
{
    QProcess xdotool;
    xdotool.start(QStandardPaths::findExecutable(QStringLiteral("xdotool")), arguments);
    if (!xdotool.waitForStarted(30000))
        return false;
    if (!waitFor([&] { return xdotool.state() == QProcess::NotRunning; }, 60000)) {
        xdotool.kill();
        xdotool.waitForFinished();
        return false;
    }
    QCoreApplication::processEvents();
    return xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
}

} // namespace

bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

bool activate(QWidget* window)
{
    // Under a window manager a program's own request may be refused or
    // overtaken by a focus change it made a moment before.
    if (WindowManager::managing())
        return WindowManager::makeActive(window);
    window->show();
    window->raise();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window, kEventWaitMs);
}

bool waitForActive(QWidget* window, int timeoutMs)
{
    QWidget* top = window->window();
    return waitFor([top] { return top->windowHandle() && QGuiApplication::focusWindow() == top->windowHandle(); },
                   timeoutMs);
}

QWidget* focusWidget()
{
    return QApplication::focusWidget();
}

void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    if (QWindow* window = keyWindow())
        QTest::keyClick(window, key, modifiers);
    QCoreApplication::processEvents();
}

void typeText(const QString& text)
{
    for (const QChar c : text) {
        QWindow* window = keyWindow();
        if (!window)
            return;
        if (c.unicode() > 0x20 && c.unicode() < 0x7f)
            QTest::keyClick(window, char(c.unicode()));
        else if (c == QLatin1Char(' '))
            QTest::keyClick(window, Qt::Key_Space);
        else
            QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QCoreApplication::processEvents();
    }
}

void mousePress(QWidget* widget, Qt::MouseButton button, QPoint at, Qt::KeyboardModifiers modifiers)
{
    const auto [window, point] = windowPoint(widget, at);
    QTest::mousePress(window, button, modifiers, point);
    QCoreApplication::processEvents();
}

void mouseRelease(QWidget* widget, Qt::MouseButton button, QPoint at, Qt::KeyboardModifiers modifiers)
{
    const auto [window, point] = windowPoint(widget, at);
    QTest::mouseRelease(window, button, modifiers, point);
    QCoreApplication::processEvents();
}

void click(QWidget* widget, Qt::MouseButton button, QPoint at, Qt::KeyboardModifiers modifiers)
{
    const auto [window, point] = windowPoint(widget, at);
    QTest::mouseClick(window, button, modifiers, point);
    QCoreApplication::processEvents();
}

void doubleClick(QWidget* widget, QPoint at)
{
    const auto [window, point] = windowPoint(widget, at);
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, point);
    QCoreApplication::processEvents();
}

QString realDragUnavailable()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return QStringLiteral("a real drag needs an X server");
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        return QStringLiteral("a real drag needs xdotool (scripts/setup installs it)");
    return {};
}

bool dragForReal(QWidget* from, QPoint fromAt, QWidget* to, QPoint toAt)
{
    const QPoint start = from->mapToGlobal(pointIn(from, fromAt));
    const QPoint end = to->mapToGlobal(pointIn(to, toAt));
    const int step = QApplication::startDragDistance() * 2;
    // Paced like a hand: each step lets the drag's source and target answer
    // the drag's messages before the next.
    QStringList steps;
    auto moveTo = [&](QPoint p) {
        steps << QStringLiteral("mousemove") << QString::number(p.x()) << QString::number(p.y())
              << QStringLiteral("sleep") << QStringLiteral("0.3");
    };
    moveTo(start);
    steps << QStringLiteral("mousedown") << QStringLiteral("1") << QStringLiteral("sleep") << QStringLiteral("0.3");
    moveTo(start + QPoint(step, step / 2));
    moveTo(start + QPoint(2 * step, step));
    moveTo((start + end) / 2);
    moveTo(end);
    moveTo(end + QPoint(3, 0));
    steps << QStringLiteral("mouseup") << QStringLiteral("1");
    QProcess pointer;
    pointer.start(QStandardPaths::findExecutable(QStringLiteral("xdotool")), steps);
    if (!pointer.waitForStarted(30000))
        return false;
    // The drag runs its own event loop inside this wait until the button is up.
    if (!waitFor([&] { return pointer.state() == QProcess::NotRunning; }, 60000)) {
        pointer.kill();
        pointer.waitForFinished();
        return false;
    }
    QCoreApplication::processEvents();
    return pointer.exitStatus() == QProcess::NormalExit && pointer.exitCode() == 0;
}

bool clickForReal(QWidget* widget, QPoint at)
{
    const QPoint point = widget->mapToGlobal(pointIn(widget, at));
    return runXdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(point.x()),
                       QString::number(point.y()), QStringLiteral("click"), QStringLiteral("1")});
}

bool pressKeyForReal(const QString& keys)
{
    return runXdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
}

bool waitForKeyboardOnX(QWidget* widget, int timeoutMs)
{
    const QString window = QString::number(widget->window()->winId());
    return waitFor(
        [&] {
            QProcess xdotool;
            xdotool.start(QStandardPaths::findExecutable(QStringLiteral("xdotool")),
                          {QStringLiteral("getwindowfocus")});
            if (!xdotool.waitForFinished(30000))
                return false;
            return QString::fromLatin1(xdotool.readAllStandardOutput()).trimmed() == window;
        },
        timeoutMs);
}

bool typeTextForReal(const QString& text)
{
    return runXdotool({QStringLiteral("type"), QStringLiteral("--clearmodifiers"), QStringLiteral("--"), text});
}

ModalScript::ModalScript(std::function<bool(QWidget*)> act)
    : m_act(std::move(act))
{
    QTimer::singleShot(0, &m_context, [this] { poll(); });
}

void ModalScript::poll()
{
    QWidget* window = QApplication::activePopupWidget();
    if (!window)
        window = QApplication::activeModalWidget();
    // A job's questions are no modal windows (the main window must still
    // hear the desktop's close requests): the one shown is the active dialog.
    if (!window)
        window = qobject_cast<QDialog*>(QApplication::activeWindow());
    if (window && window->isVisible() && m_act(window)) {
        m_done = true;
        return;
    }
    QTimer::singleShot(20, &m_context, [this] { poll(); });
}

} // namespace UserInput
