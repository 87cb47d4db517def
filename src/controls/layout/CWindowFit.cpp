#include "controls/layout/CWindowFit.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

QMargins framedMargins(const QWidget& window)
{
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

bool isFramed(const QWidget& window)
{
    return window.isVisible() && !framedMargins(window).isNull();
}

int placed(int start, int length, int areaStart, int areaLength)
{
    return std::max(areaStart, std::min(start, areaStart + areaLength - length));
}

} // namespace

CWindowFit::CWindowFit(QWidget* window)
    : QObject(window)
    , m_window(window)
{
    window->installEventFilter(this);
}

void CWindowFit::Keep(QWidget* window)
{
    if (window && !window->findChild<CWindowFit*>(QString(), Qt::FindDirectChildrenOnly))
        new CWindowFit(window);
}

QRect CWindowFit::Fitted(const QRect& client, const QMargins& frame, const QRect& available, const QSize& minimum)
{
    const QSize room = available.size().shrunkBy(frame);
    const QSize size = client.size().boundedTo(room).expandedTo(minimum);
    const QSize outer = size.grownBy(frame);
    const int left = placed(client.left() - frame.left(), outer.width(), available.left(), available.width());
    const int top = placed(client.top() - frame.top(), outer.height(), available.top(), available.height());
    return {QPoint(left + frame.left(), top + frame.top()), size};
}

QMargins CWindowFit::FrameOf(const QWidget& window)
{
    if (isFramed(window))
        return framedMargins(window);
    // The same window manager frames every window of the program alike.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget* other : windows) {
        if (other != &window && other->windowType() != Qt::Popup && other->windowType() != Qt::ToolTip
            && isFramed(*other))
            return framedMargins(*other);
    }
    return kGuessedFrame;
}

void CWindowFit::FitNow(QWidget& window)
{
    if (window.isMaximized() || window.isFullScreen() || window.isMinimized())
        return;
    const QRect client = window.geometry();
    const QScreen* screen = QGuiApplication::screenAt(client.center());
    if (!screen)
        screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize minimum = window.minimumSize().expandedTo(window.minimumSizeHint());
    const QRect available = screen->availableGeometry();
    const QRect fitted = Fitted(client, FrameOf(window), available, minimum);
    // A guessed frame only shrinks a window, or brings one onto the
    // screen: a window that is there already is moved, if at all, by its
    // real frame, so a placement comes back to the pixel where none is drawn.
    if (!isFramed(window) && fitted.size() == client.size() && available.contains(client))
        return;
    if (fitted != client)
        window.setGeometry(fitted);
}

bool CWindowFit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::Show:
        // Before the window is mapped: it appears where it fits.
        m_framedFit = false;
        FitNow(*m_window);
        break;
    case QEvent::Move:
    case QEvent::Resize:
        // The window manager's frame is known from its first answer on.
        if (!m_framedFit && isFramed(*m_window)) {
            m_framedFit = true;
            FitNow(*m_window);
        }
        break;
    default: break;
    }
    return false;
}
