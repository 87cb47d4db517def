#pragma once

#include <QString>
#include <QStringList>

// The file-manager menus that build PDF files from the selected files: a
// service menu for Dolphin and three scripts for GNOME Files, installed
// for the user under $XDG_DATA_HOME. Both run velmora-list, which hands
// the selection to the program through a list file.
class CShellIntegration
{
public:
    struct Outcome {
        bool ok = true;
        QString failedPath; // the first file or folder that could not be written or removed
        QString error;
    };

    // `listProgram`: the full path of velmora-list.
    explicit CShellIntegration(QString listProgram);

    // The files Install writes, and Uninstall removes; nothing else.
    static QString ServiceMenuPath();
    static QString ScriptsFolder();
    static QStringList ScriptPaths();
    static QStringList InstalledFiles();

    Outcome Install() const;
    Outcome Uninstall() const;
    // Every file of the menus is in place.
    static bool IsInstalled();

    QString ServiceMenuText() const;
    QString ScriptText(const QString& mode) const;

    // One argument of a desktop entry's Exec key, quoted as the Desktop
    // Entry format asks (reserved characters inside double quotes,
    // `"`, `` ` ``, `$` and `\` escaped, `%` doubled), then escaped as a
    // string value.
    static QString QuoteExecArgument(const QString& argument);
    // One word for a POSIX shell, in single quotes.
    static QString QuoteShellWord(const QString& word);

private:
    QString m_listProgram;
};
