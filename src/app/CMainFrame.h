#pragma once

#include <QMainWindow>

// The program's main window.
class CMainFrame : public QMainWindow
{
    Q_OBJECT

public:
    explicit CMainFrame(QWidget* parent = nullptr);

    static QString Caption();

    // Places the window in the middle of its screen at its default size.
    void CenterOnScreen();
};
