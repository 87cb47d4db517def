/*
 * Carries a window's placement between the widget and the profile, and checks rectangles against
 * the screens. Of() reads the live window and Save() writes the result as integers under one
 * prefix; Load() reads the same names back and leaves the normal rectangle null when the stored
 * one is empty or out of range, which HasRectangle() then tells. RestoredFrame() and IsOnScreens()
 * work on plain rectangles, without window or profile.
 */
#include "app/startup/CWindowPlacement.h"

#include "platform/CProfileStore.h"

#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace {

QString name(const QString& prefix, const char* value)
{
    return prefix + u'_' + QLatin1String(value);
}

// The part of the frame's title bar (its top kTitleBarHeight rows) that
// lies on `screen`: its width, or 0 when the bar is not there whole high.
qint64 titleBarWidthOn(const QRect& frame, const QRect& screen)
{
    // On a screen of rows 0 to 1079 a top of 1056 still passes (1056 + 24 = 1080); 1057 gives 0.
    const qint64 top = frame.top();
    if (top < screen.top() || top + WindowPlacement::kTitleBarHeight > qint64(screen.top()) + screen.height())
        return 0;
    const qint64 left = std::max<qint64>(frame.left(), screen.left());
    const qint64 right = std::min<qint64>(qint64(frame.left()) + frame.width(), qint64(screen.left()) + screen.width());
    // Negative when the two do not overlap sideways, hence the 0.
    return std::max<qint64>(0, right - left);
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
    // Held in 64 bits so that the subtractions below cannot overflow, whatever integers the
    // profile holds.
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
    // Left plus width, not QRect::right(), which is one less: 100 and 800 are stored as 100 and
    // 900, and Load() gets 800 back.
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
    // A full-screen window keeps SW_SHOWNORMAL, but its rectangle must come from normalGeometry()
    // as well.
    const bool restored = !window.isMaximized() && !window.isMinimized() && !window.isFullScreen();
    p.normalPosition = restored ? window.geometry() : window.normalGeometry();
    return p;
}

QRect WindowPlacement::RestoredFrame(const QRect& stored, const QSize& minimumSize)
{
    return QRect(stored.topLeft(), stored.size().expandedTo(minimumSize));
}

bool WindowPlacement::IsOnScreens(const QRect& frame, const QList<QRect>& screens)
{
    // A frame 60 wide must show all 60; an empty one is on no screen. The width must lie on a
    // single screen: 50 pixels on each of two do not add up to 100.
    const qint64 grab = std::min<qint64>(kGrabWidth, frame.width());
    return std::any_of(screens.cbegin(), screens.cend(),
                       [&](const QRect& screen) { return grab > 0 && titleBarWidthOn(frame, screen) >= grab; });
}
