/*
 * Moves a window's placement between a live widget, the profile store and the screens at hand. Of
 * takes it from the widget, Save and Load write and read it as single integers under a common
 * prefix, and PullOntoScreens corrects a rectangle whose title bar cannot be reached. Save and
 * Load must agree on the value names and on right and bottom being exclusive edges.
 */
#include "CWindowPlacement.h"

#include "CProfileStore.h"

#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

// Prefix "Position" and value "showCmd" give the key "Position_showCmd".
QString name(const QString& prefix, const char* value)
{
    return prefix + u'_' + QLatin1String(value);
}

// An axis on which the two overlap adds 0. For a screen covering x 0 to 1919 and a window at its
// height starting at x 2000, dx is 81 and the result 6561.
qint64 distanceSquared(const QRect& rect, const QRect& screen)
{
    const qint64 dx = std::max({qint64(0), qint64(screen.left()) - rect.right(), qint64(rect.left()) - screen.right()});
    const qint64 dy = std::max({qint64(0), qint64(screen.top()) - rect.bottom(), qint64(rect.top()) - screen.bottom()});
    // Coordinates are ints: the squares stay far below the 64-bit range.
    return dx * dx + dy * dy;
}

// Whether the window's title bar lies on `screen` far enough to be grabbed:
// its whole height and kGrabWidth pixels of its width (all of a narrower one).
bool titleBarOn(const QRect& rect, const QRect& screen)
{
    // The right edge is exclusive: a window at 1900, 800 wide, on a screen of 1920 from 0 gives
    // 1920 - 1900, so 20 visible pixels to hold against the grab width.
    const qint64 left = std::max<qint64>(rect.left(), screen.left());
    const qint64 right = std::min<qint64>(qint64(rect.left()) + rect.width(), qint64(screen.left()) + screen.width());
    const qint64 grab = std::min<qint64>(WindowPlacement::kGrabWidth, rect.width());
    return right - left >= grab && rect.top() >= screen.top()
           && qint64(rect.top()) + WindowPlacement::kTitleBarHeight <= qint64(screen.top()) + screen.height();
}

} // namespace

WindowPlacement WindowPlacement::Load(const QString& section, const QString& prefix)
{
    const CProfileStore& store = CProfileStore::Current();
    auto read = [&](const char* value, int defaultValue) {
        return store.GetProfileInt(section, name(prefix, value), defaultValue);
    };
    WindowPlacement p;
    p.showCmd = read("showCmd", SW_SHOWNORMAL);
    p.minPosition = {read("ptMinPosition.x", 0), read("ptMinPosition.y", 0)};
    p.maxPosition = {read("ptMaxPosition.x", 0), read("ptMaxPosition.y", 0)};
    // Stored values can be any ints, and right minus left may not fit one: 2147483647 minus -10 is
    // 2147483657. Missing keys give a width of 0, and normalPosition then stays as constructed.
    const qint64 left = read("rcNormalPosition.left", 0);
    const qint64 top = read("rcNormalPosition.top", 0);
    const qint64 width = read("rcNormalPosition.right", 0) - left;
    const qint64 height = read("rcNormalPosition.bottom", 0) - top;
    // Sizes in 64 bits; a rectangle no screen could hold counts as none.
    if (width > 0 && height > 0 && width <= kMaxExtent && height <= kMaxExtent && std::abs(left) <= kMaxExtent
        && std::abs(top) <= kMaxExtent)
        p.normalPosition = QRect(int(left), int(top), int(width), int(height));
    return p;
}

void WindowPlacement::Save(const QString& section, const QString& prefix) const
{
    CProfileStore& store = CProfileStore::Current();
    auto write = [&](const char* value, int number) { store.WriteProfileInt(section, name(prefix, value), number); };
    write("showCmd", showCmd);
    write("ptMinPosition.x", minPosition.x());
    write("ptMinPosition.y", minPosition.y());
    write("ptMaxPosition.x", maxPosition.x());
    write("ptMaxPosition.y", maxPosition.y());
    write("rcNormalPosition.top", normalPosition.top());
    write("rcNormalPosition.left", normalPosition.left());
    // QRect::right() is left + width - 1, so storing it would shrink the window by a pixel on each
    // save and load. Left 100 and width 800 are stored as 100 and 900.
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
    // A maximized, minimized or full-screen window reports its present geometry, so the one to
    // return to comes from normalGeometry().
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
        if (titleBarOn(rect, screen))
            return rect;
        const qint64 d = distanceSquared(rect, screen);
        // On equal distances the screen listed first wins.
        if (d < best) {
            best = d;
            nearest = &screen;
        }
    }
    // The size is cut to the screen first, or the upper bound of the clamps could fall below the
    // lower one. On a 1920 by 1080 screen at 0,0, an 800 by 600 window at 2500,100 moves to
    // 1120,100.
    QRect moved(rect.topLeft(), rect.size().boundedTo(nearest->size()));
    moved.moveLeft(std::clamp(moved.left(), nearest->left(), nearest->right() + 1 - moved.width()));
    moved.moveTop(std::clamp(moved.top(), nearest->top(), nearest->bottom() + 1 - moved.height()));
    return moved;
}
