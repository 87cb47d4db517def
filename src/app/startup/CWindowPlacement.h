#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

// The main window's placement in the profile (section "Main Frame",
// "<prefix>_showCmd", "<prefix>_rcNormalPosition.left", ...): the show
// command, the minimised and maximised positions and the normal rectangle.
struct WindowPlacement {
    static constexpr int SW_SHOWNORMAL = 1;
    static constexpr int SW_SHOWMINIMIZED = 2;
    static constexpr int SW_SHOWMAXIMIZED = 3;

    int showCmd = SW_SHOWNORMAL;
    QPoint minPosition;
    QPoint maxPosition;
    QRect normalPosition; // left, top, right and bottom in the profile

    bool HasRectangle() const { return normalPosition.width() != 0 && normalPosition.height() != 0; }

    static WindowPlacement Load(const QString& section, const QString& prefix);
    void Save(const QString& section, const QString& prefix) const;

    // What the window reports now.
    static WindowPlacement Of(const QWidget& window);

    // The frame a window shows for a stored rectangle: no smaller than
    // the window can be.
    static QRect RestoredFrame(const QRect& stored, const QSize& minimumSize);
    // Whether a user can grab the frame's title bar on one of the screens
    // (their available areas): its whole height, and kGrabWidth pixels of
    // its width (all of a narrower frame). A frame that is not is given
    // the default placement.
    static bool IsOnScreens(const QRect& frame, const QList<QRect>& screens);

    static constexpr int kTitleBarHeight = 24; // what must be on a screen of the top edge
    static constexpr int kGrabWidth = 100; // and of its width
    // Stored positions and sizes beyond this are no window's: ignored.
    static constexpr qint64 kMaxExtent = 1 << 20;
};
