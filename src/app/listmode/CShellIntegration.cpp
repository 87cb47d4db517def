/*
 * Writes, finds and removes the menu files through which Dolphin and GNOME Files start
 * velmora-list. Install builds each text from the program's path, quoted for the syntax of that
 * file, and writes it as an executable; IsInstalled and Uninstall go by the same paths, gathered
 * in InstalledFiles. One table gives both menus their item names and the scripts their modes. What
 * is installed is not remembered between calls: the files on disk are the only state.
 */
#include "app/listmode/CShellIntegration.h"

#include "engine/sources/SourceFileType.h"
#include "platform/CAtomicFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

struct ScriptEntry {
    const char* fileName;
    const char* mode;
};

// ServiceMenuText takes these entries by index 0, 1 and 2, so their order must match its three
// actions. A fileName is both the name of a script file and the text of a menu item, so it cannot
// hold a "/".
const ScriptEntry kScripts[] = {
    {"Build one PDF from the selected files", "all-to-one"},
    {"Build a PDF from each selected file (beside it, or in the set destination folder)", "one-to-one"},
    {"PDF settings", "settings"},
};

// Names our scripts had in earlier versions: taken away on Enable and
// Disable, so the menu never offers an item twice.
const char* const kFormerScripts[] = {
    "Build a PDF from each selected file",
};

// Removes the earlier versions' scripts that are still ours (a script of
// the user's under such a name stays).
void removeFormerScripts()
{
    for (const char* name : kFormerScripts) {
        QFile file(CShellIntegration::ScriptsFolder() + u'/' + QString::fromUtf8(name));
        // ScriptText begins with these same 15 bytes, which is how one of our scripts is told from
        // another file of that name.
        if (file.open(QIODevice::ReadOnly) && file.read(64).startsWith("#!/bin/sh\nexec ")) {
            file.close();
            file.remove();
        }
    }
}

// The MIME types of the files a build accepts, as a desktop entry lists them.
QString acceptedMimeTypes()
{
    // Each type is followed by a ";", the last one too.
    QString types;
    for (const SourceTypeEntry& entry : kSourceTypes)
        types += QLatin1String(entry.MimeType) + u';';
    return types;
}

QString dataHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

// Mode 0755: GNOME Files offers only scripts that may be executed, and Plasma asks the same of
// service menus in the user's own folder.
constexpr QFileDevice::Permissions kExecutable =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
    | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;

bool writeExecutable(const QString& path, const QString& text, CShellIntegration::Outcome& outcome)
{
    // mkpath also succeeds when the folder is already there. `outcome` is written only on a
    // failure, so the caller's default of ok stands otherwise.
    if (!QDir().mkpath(QFileInfo(path).path())) {
        outcome = {false, QFileInfo(path).path(), QStringLiteral("cannot create the folder")};
        return false;
    }
    QString error;
    if (!CAtomicFileWriter::writeWhole(path, text.toUtf8(), &error, kExecutable)) {
        outcome = {false, path, error};
        return false;
    }
    return true;
}

} // namespace

CShellIntegration::CShellIntegration(QString listProgram)
    : m_listProgram(std::move(listProgram))
{
}

QString CShellIntegration::ServiceMenuPath()
{
    return dataHome() + QStringLiteral("/kio/servicemenus/velmora-pdf-manager.desktop");
}

QString CShellIntegration::ScriptsFolder()
{
    return dataHome() + QStringLiteral("/nautilus/scripts/Velmora PDF Manager");
}

QStringList CShellIntegration::ScriptPaths()
{
    QStringList paths;
    for (const ScriptEntry& script : kScripts)
        paths.append(ScriptsFolder() + u'/' + QString::fromUtf8(script.fileName));
    return paths;
}

QStringList CShellIntegration::InstalledFiles()
{
    return QStringList{ServiceMenuPath()} + ScriptPaths();
}

bool CShellIntegration::IsInstalled()
{
    // Only the presence of the files counts, not their text; one missing file is enough for false.
    for (const QString& path : InstalledFiles()) {
        if (!QFileInfo(path).isFile())
            return false;
    }
    return true;
}

QString CShellIntegration::QuoteExecArgument(const QString& argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString quoted;
    // An empty argument has to be written as "" or it would vanish from the command line.
    bool needsQuotes = argument.isEmpty();
    for (const QChar c : argument) {
        if (reserved.contains(c))
            needsQuotes = true;
        // These four keep a special meaning even inside double quotes. They are all in `reserved`
        // too, so an argument with a backslash added here also gets its quotes.
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    // In an Exec key "%" starts a field code such as %F, so a literal one is doubled: 50% becomes
    // 50%%.
    quoted.replace(u'%', QStringLiteral("%%"));
    if (needsQuotes)
        quoted = u'"' + quoted + u'"';
    // The string-value escapes come last: a backslash is written twice.
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    // For example, the path /opt/a b$ first becomes "/opt/a b\$" with its quotes, and then "/opt/a
    // b\\$" in the file.
    return quoted;
}

QString CShellIntegration::QuoteShellWord(const QString& word)
{
    QString quoted = word;
    // Nothing can be escaped inside single quotes, so a quote in the word closes them, stands
    // escaped by itself and opens them again: it's becomes 'it'\''s'.
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

QString CShellIntegration::ServiceMenuText() const
{
    // The menu items read as the scripts' names.
    const QString program = QuoteExecArgument(m_listProgram);
    // All five values go in with one arg() call, so a "%" in the program's path is not taken for a
    // place marker. %F is no marker of arg() and stays for the file manager to replace with the
    // selected files.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Service\n"
                          "MimeType=%2\n"
                          "Actions=velmoraAllToOne;velmoraOneToOne;velmoraSettings;\n"
                          "X-KDE-Submenu=Velmora PDF Manager\n"
                          "\n"
                          "[Desktop Action velmoraAllToOne]\n"
                          "Name=%3\n"
                          "Exec=%1 all-to-one -- %F\n"
                          "\n"
                          "[Desktop Action velmoraOneToOne]\n"
                          "Name=%4\n"
                          "Exec=%1 one-to-one -- %F\n"
                          "\n"
                          "[Desktop Action velmoraSettings]\n"
                          "Name=%5\n"
                          "Exec=%1 settings\n")
        .arg(program, acceptedMimeTypes(), QString::fromUtf8(kScripts[0].fileName),
             QString::fromUtf8(kScripts[1].fileName), QString::fromUtf8(kScripts[2].fileName));
}

QString CShellIntegration::ScriptText(const QString& mode) const
{
    // GNOME Files runs a script in the folder it shows, with the selected
    // names as arguments; they reach velmora-list as arguments too.
    const QString arguments = mode == QStringLiteral("settings") ? QString() : QStringLiteral(" -- \"$@\"");
    // For all-to-one this gives exec '/path/velmora-list' all-to-one -- "$@", where the quoted
    // "$@" keeps a name with spaces as one argument.
    return QStringLiteral("#!/bin/sh\nexec %1 %2%3\n").arg(QuoteShellWord(m_listProgram), mode, arguments);
}

CShellIntegration::Outcome CShellIntegration::Install() const
{
    Outcome outcome;
    if (!writeExecutable(ServiceMenuPath(), ServiceMenuText(), outcome))
        return outcome;
    // The first failure ends the work, and files written before it stay in place.
    for (const ScriptEntry& script : kScripts) {
        const QString path = ScriptsFolder() + u'/' + QString::fromUtf8(script.fileName);
        if (!writeExecutable(path, ScriptText(QString::fromUtf8(script.mode)), outcome))
            return outcome;
    }
    // Reached only when all new files are written, so a failed Install leaves the former scripts
    // alone.
    removeFormerScripts();
    return outcome;
}

CShellIntegration::Outcome CShellIntegration::Uninstall() const
{
    Outcome outcome;
    // A file that cannot be removed does not stop the others from going; `outcome` keeps the first
    // failure only. A file that is already missing is no failure.
    for (const QString& path : InstalledFiles()) {
        QFile file(path);
        if (file.exists() && !file.remove() && outcome.ok)
            outcome = {false, path, file.errorString()};
    }
    removeFormerScripts();
    // The scripts' folder goes only when nothing else is left in it.
    QDir().rmdir(ScriptsFolder());
    return outcome;
}
