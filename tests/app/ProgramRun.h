#pragma once

#include "PdfCheck.h"
#include "TempDir.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class QProcess;

// Runs the real program (or velmora-list) offscreen with its own config,
// data and runtime folders, as a user's session would give them.
class ProgramRun
{
public:
    ProgramRun();

    QString ConfigHome() const { return m_home.filePath(QStringLiteral("config")); }
    QString DataHome() const { return m_home.filePath(QStringLiteral("data")); }
    QString RuntimeDir() const { return m_home.filePath(QStringLiteral("runtime")); }
    QString ProfilePath() const;
    QProcessEnvironment Environment() const { return m_env; }
    void SetEnvironmentValue(const QString& name, const QString& value) { m_env.insert(name, value); }
    void RemoveEnvironmentValue(const QString& name) { m_env.remove(name); }

    // A program still running after this long counts as waiting for
    // someone and is killed (exit code -1). The sanitized program takes
    // half a minute just to start on a machine busy with twice as many
    // processes as cores: the bound is for a hang only.
    static constexpr int kHangSeconds = 300;

    PdfCheck::ToolResult Run(const QString& program, const QStringList& arguments, const QString& workingDir = {},
                             int seconds = kHangSeconds) const;
    PdfCheck::ToolResult Velmora(const QStringList& arguments) const;

    // `count` photos 0.jpg, 1.jpg, ... in `folder` and a file manager's list
    // of them for an "All to One" build into `destination`, as the
    // program's list-mode start reads it; the list's path.
    static QString WritePhotosAndList(const TempDir& folder, int count, const QString& destination);

    // The size of a file process `pid` holds open in `folder` that is none
    // of `sources` (a destination being written, named or not yet), or -1
    // when it holds none.
    static qint64 WrittenInto(qint64 pid, const QString& folder, const QStringList& sources);
    // Whether process `pid` holds the file `path` open.
    static bool HoldsOpen(qint64 pid, const QString& path);
    // Whether process `pid` watches the folder `path` for changes (holds
    // an inotify watch on it): the main window does so once it shows the
    // folder.
    static bool Watches(qint64 pid, const QString& path);
    // The X windows of process `pid` that are shown (mapped), as xdotool
    // finds them on the X server.
    static QStringList VisibleWindows(qint64 pid);
    // Whether `process` ends within `ms`; one still running then is killed.
    static bool EndsWithin(QProcess& process, int ms);

private:
    TempDir m_home;
    QProcessEnvironment m_env;
};
