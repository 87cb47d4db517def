/*
 * Opens the manual through a stored opener function, by default the desktop's handler for the URL,
 * and shows an error box when that does not work.
 */
#include "CHelpOpener.h"

#include "CMessageBox.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

CHelpOpener::CHelpOpener(QString manualPath)
    : m_manualPath(std::move(manualPath))
    , m_opener([](const QUrl& url) { return QDesktopServices::openUrl(url); })
{
}

QString CHelpOpener::DefaultManualPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("manual/index.html"));
}

void CHelpOpener::OpenHelpFile(QWidget* owner) const
{
    // The opener is called only for an existing file; a missing file and a refused URL end in the
    // same message.
    const bool opened = QFileInfo(m_manualPath).isFile() && m_opener(QUrl::fromLocalFile(m_manualPath));
    if (!opened) {
        MessageRequest request;
        request.text = QStringLiteral("Can't find help file.");
        request.caption = QStringLiteral("Error");
        request.icon = MessageIcon::Error;
        CMessageBox::Show(owner, request);
    }
}
