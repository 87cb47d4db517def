/*
 * Sets up the main window's caption and first size, and centres it on request.
 */
#include "CMainFrame.h"

#include <QGuiApplication>
#include <QScreen>

CMainFrame::CMainFrame(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(Caption());
    resize(1024, 720);
}

QString CMainFrame::Caption()
{
    return QStringLiteral("Velmora PDF Manager (Lite Edition)");
}

void CMainFrame::CenterOnScreen()
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The area without panels and docks; a window larger than it is shrunk to fit, each side by
    // itself.
    const QRect available = screen->availableGeometry();
    const QSize size = this->size().boundedTo(available.size());
    resize(size);
    move(available.center() - QPoint(size.width() / 2, size.height() / 2));
}
