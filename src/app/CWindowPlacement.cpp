#include "CWindowPlacement.h"

#include "CProfileStore.h"

#include <QWidget>

#include <limits>

namespace {

QString name(const QString& prefix, const char* value)
{
    return prefix + u'_' + QLatin1String(value);
}

qint64 distanceSquared(const QRect& rect, const QRect& screen)
{
    const qint64 dx = std::max({0, screen.left() - rect.right(), rect.left() - screen.right()});
    const qint64 dy = std::max({0, screen.top() - rect.bottom(), rect.top() - screen.bottom()});
    return dx * dx + dy * dy;
}

} // namespace

WindowPlacement WindowPlacement::Load(const QString& section, const QString& prefix)
{
    const CProfileStore& store = CProfileStore::current();
    auto read = [&](const char* value, int defaultValue) {
        return store.GetProfileInt(section, name(prefix, value), defaultValue);
    };
    WindowPlacement p;
    p.showCmd = read("showCmd", SW_SHOWNORMAL);
    p.minPosition = {read("ptMinPosition.x", 0), read("ptMinPosition.y", 0)};
    p.maxPosition = {read("ptMaxPosition.x", 0), read("ptMaxPosition.y", 0)};
    const int left = read("rcNormalPosition.left", 0);
    const int top = read("rcNormalPosition.top", 0);
    const int right = read("rcNormalPosition.right", 0);
    const int bottom = read("rcNormalPosition.bottom", 0);
    p.normalPosition = QRect(QPoint(left, top), QSize(right - left, bottom - top));
    return p;
}

void WindowPlacement::Save(const QString& section, const QString& prefix) const
{
    CProfileStore& store = CProfileStore::current();
    auto write = [&](const char* value, int number) { store.WriteProfileInt(section, name(prefix, value), number); };
    write("showCmd", showCmd);
    write("ptMinPosition.x", minPosition.x());
    write("ptMinPosition.y", minPosition.y());
    write("ptMaxPosition.x", maxPosition.x());
    write("ptMaxPosition.y", maxPosition.y());
    write("rcNormalPosition.top", normalPosition.top());
    write("rcNormalPosition.left", normalPosition.left());
    write("rcNormalPosition.right", normalPosition.left() + normalPosition.width());
    write("rcNormalPosition.bottom", normalPosition.top() + normalPosition.height());
}

WindowPlacement WindowPlacement::Of(const QWidget& window)
{
    WindowPlacement p;
    if (window.isMaximized())
        p.showCmd = SW_SHOWMAXIMIZED;
    else if (window.isMinimized())
        p.showCmd = SW_SHOWMINIMIZED;
    const bool restored = !window.isMaximized() && !window.isMinimized() && !window.isFullScreen();
    p.normalPosition = restored ? window.geometry() : window.normalGeometry();
    return p;
}

QRect WindowPlacement::PullOntoScreens(const QRect& rect, const QList<QRect>& screens)
{
    if (screens.isEmpty())
        return rect;
    const QRect* nearest = nullptr;
    qint64 best = std::numeric_limits<qint64>::max();
    for (const QRect& screen : screens) {
        if (screen.intersects(rect))
            return rect;
        const qint64 d = distanceSquared(rect, screen);
        if (d < best) {
            best = d;
            nearest = &screen;
        }
    }
    QRect moved(rect.topLeft(), rect.size().boundedTo(nearest->size()));
    moved.moveLeft(std::clamp(moved.left(), nearest->left(), nearest->right() + 1 - moved.width()));
    moved.moveTop(std::clamp(moved.top(), nearest->top(), nearest->bottom() + 1 - moved.height()));
    return moved;
}
