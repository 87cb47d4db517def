#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <vector>

// The desktop's applications (freedesktop desktop entries) that open a
// type of file, and the command line each runs for a file. A program is
// always started with its arguments as a list, never through a shell.
//
// The list of applications is read once per process, on a worker of its
// own, each folder through the disk door: nobody waits for it. An ask
// before it (and the type table, CFileTypes) has been read is answered
// "not known yet", and `arrived` tells when to ask again.
class CDesktopApplications : public QObject
{
    Q_OBJECT
public:
    struct Application {
        QString Id; // "org.example.Viewer.desktop"
        QString Name;
        QString Exec; // the entry's Exec line, field codes included
        QString Icon;
    };

    // The process's reader of the list, whose news go to the window's thread.
    static CDesktopApplications& Instance();
    // Starts the read of the list, and of the type table, once; returns at once.
    static void Start();
    // The applications for the file's type (by its name, from the type
    // table) and the types it derives from, the default of mimeapps.list
    // first, each once; none while the list or the type table is unread.
    // Never waits, never reads the disk; any thread.
    static std::optional<std::vector<Application>> ForFile(const QString& path);

    // The program and arguments of an Exec line for one file: quoting as the
    // desktop entry rules give it, %f %F %u %U the file, %c the name, %k the
    // entry, %% a percent sign, other codes dropped. Empty on a syntax error.
    static QStringList CommandLine(const Application& application, const QString& path,
                                   const QString& desktopFile = QString());
    // Starts it detached; false when it could not start.
    static bool Launch(const Application& application, const QString& path);
    // Opens `url` with the desktop's opener (xdg-open), detached, in the
    // user's own environment; false when it could not start.
    static bool OpenUrl(const QUrl& url);

signals:
    // The list has been read: ask again. Delivered on the window's thread.
    void arrived();

private:
    CDesktopApplications() = default;
    struct Catalogue;
    struct State;
    static State& state();
};
