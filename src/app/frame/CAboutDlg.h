#pragma once

#include <QDialog>

// "About Velmora PDF Manager": the program's name and version.
class CAboutDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
