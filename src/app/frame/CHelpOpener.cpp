/*
 * Opens the manual through a replaceable callable and tells the user when that fails. The path is
 * fixed at construction, but OpenHelpFile looks at the disk on each call, so a manual that appears
 * later is found.
 */
#include "app/frame/CHelpOpener.h"

#include "controls/dialogs/CMessageBox.h"
#include "platform/CDesktopApplications.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

CHelpOpener::CHelpOpener(QString manualPath)
    : m_manualPath(std::move(manualPath))
    , m_opener([](const QUrl& url) { return CDesktopApplications::OpenUrl(url); })
{
}

QString CHelpOpener::DefaultManualPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("manual/index.html"));
}

QString CHelpOpener::NoViewerText(const QString& manualPath)
{
    return QStringLiteral("No viewer could be started for the help file.\nThe manual is at \"%1\".")
        .arg(QDir::toNativeSeparators(manualPath));
}

void CHelpOpener::OpenHelpFile(QWidget* owner) const
{
    // Taken once and used twice: it decides whether the opener is tried, and then which message
    // fits the failure. A folder of that name counts as missing.
    const bool present = QFileInfo(m_manualPath).isFile();
    if (present && m_opener(QUrl::fromLocalFile(m_manualPath)))
        return;
    MessageRequest request;
    // A manual that is there but that no viewer shows is not a missing one:
    // the user can open it by hand.
    request.text = present ? NoViewerText(m_manualPath) : QStringLiteral("Can't find help file.");
    request.caption = QStringLiteral("Error");
    request.icon = MessageIcon::Error;
    CMessageBox::Show(owner, request);
}
