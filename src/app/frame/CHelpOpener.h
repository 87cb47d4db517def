#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

// Opens the program's manual (manual/index.html beside the program) with
// the desktop's viewer. The online help and home page open it too until
// the program has web pages of its own.
class CHelpOpener
{
public:
    // Opens a URL; true when the desktop took it. Tests install a fake.
    using Opener = std::function<bool(const QUrl&)>;

    explicit CHelpOpener(QString manualPath = DefaultManualPath());

    static QString DefaultManualPath();
    QString ManualPath() const { return m_manualPath; }

    void SetOpener(Opener opener) { m_opener = std::move(opener); }

    // Shows "Can't find help file." when the manual is missing, and
    // NoViewerText when it is there but the desktop starts no viewer.
    void OpenHelpFile(QWidget* owner) const;
    static QString NoViewerText(const QString& manualPath);

private:
    QString m_manualPath;
    Opener m_opener;
};
