#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>

class QWidget;

// Keeps a top-level window whole on the screen it opens on: its frame (the
// title bar and borders the window manager draws), not only its client
// area, within the screen's available area, shrunk to fit where it is
// larger. Before the window manager has framed a window its frame is
// guessed; once framed, the real frame is fitted again. A window the user
// moves afterwards is left where he put it.
class CWindowFit : public QObject
{
    Q_OBJECT
public:
    // Fits `window` each time it is shown; lives as its child.
    static void Keep(QWidget* window);

    // The client rectangle that puts `client` with its `frame` inside
    // `available`: shrunk to fit, though never below `minimum`, then
    // moved onto it (the title bar first where it cannot fit whole).
    static QRect Fitted(const QRect& client, const QMargins& frame, const QRect& available, const QSize& minimum);

    // The frame around `window`: the window manager's once it has drawn
    // one, else that of another framed window of the program, else a guess.
    static QMargins FrameOf(const QWidget& window);

    // Fits `window` now, with FrameOf, within the screen its client area
    // lies on (the window's own screen where it lies on none).
    static void FitNow(QWidget& window);

    // The guess for a window no window manager has framed yet: a title
    // bar and borders as wide as the desktops' usual ones, or a little more.
    static constexpr QMargins kGuessedFrame{6, 32, 6, 6};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit CWindowFit(QWidget* window);
    QWidget* m_window;
    bool m_framedFit = false; // the real frame was fitted since the last show
};
