/*
 * Builds a small fixed-content dialog in its constructor: an icon beside two lines of text, with a
 * button row beneath. The labels, the icon and the button box have the dialog as parent, so Qt
 * deletes them with it.
 */
#include "app/frame/CAboutDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About Velmora PDF Manager"));
    auto* layout = new QGridLayout(this);
    auto* icon = new QLabel(this);
    icon->setPixmap(QIcon(QStringLiteral(":/tray/building.svg")).pixmap(32, 32));
    // Spans rows 0 and 1, so both text lines sit beside it in column 1.
    layout->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(new QLabel(QStringLiteral("Velmora PDF Manager (Lite Edition)"), this), 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Version 4.0 (build 110120)"), this), 1, 1);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons, 2, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    layout->setHorizontalSpacing(16);
    setMinimumWidth(360);
}
