#include "platform/CDesktopApplications.h"

#include "platform/CFileTypes.h"
#include "platform/CProfileStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTextStream>
#include <QUrl>

namespace {

// Started with the user's own environment, never the stand-in config
// folder's, which goes when we end while the program may still run.
bool startDetached(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(CProfileStore::ChildEnvironment());
    return process.startDetached();
}

// A value with the entry format's escapes (\s \n \t \r and a doubled backslash) replaced.
QString unescaped(const QString& value)
{
    QString result;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != QLatin1Char('\\') || i + 1 >= value.size()) {
            result += value[i];
            continue;
        }
        const QChar code = value[++i];
        if (code == QLatin1Char('s'))
            result += QLatin1Char(' ');
        else if (code == QLatin1Char('n'))
            result += QLatin1Char('\n');
        else if (code == QLatin1Char('t'))
            result += QLatin1Char('\t');
        else if (code == QLatin1Char('r'))
            result += QLatin1Char('\r');
        else if (code == QLatin1Char('\\'))
            result += QLatin1Char('\\');
        else
            result += QLatin1Char('\\') + code;
    }
    return result;
}

// The keys of one group of a desktop file, values unescaped.
QHash<QString, QString> readDesktopGroup(const QString& path, const QString& group)
{
    QHash<QString, QString> values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return values;
    QTextStream in(&file);
    bool inGroup = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QLatin1Char('[') + group + QLatin1Char(']');
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (inGroup && equals > 0)
            values.insert(line.left(equals).trimmed(), unescaped(line.mid(equals + 1).trimmed()));
    }
    return values;
}

// Splits an Exec line into arguments: blanks separate, double quotes group,
// and inside quotes a backslash escapes " ` $ and itself.
bool splitExec(const QString& exec, QStringList& arguments)
{
    QString current;
    bool quoted = false;
    bool any = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
                current += exec[++i];
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                current += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            any = true;
        } else if (c.isSpace()) {
            if (any || !current.isEmpty())
                arguments << current;
            current.clear();
            any = false;
        } else {
            current += c;
        }
    }
    if (quoted)
        return false;
    if (any || !current.isEmpty())
        arguments << current;
    return true;
}

QStringList configFolders()
{
    return QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
}

// The default applications mimeapps.list names for a type, in the order of its folders.
QStringList defaultsFor(const QString& type, const QStringList& applicationFolders)
{
    QStringList files;
    for (const QString& folder : configFolders())
        files << folder + QStringLiteral("/mimeapps.list");
    for (const QString& folder : applicationFolders)
        files << folder + QStringLiteral("/mimeapps.list");
    QStringList ids;
    for (const QString& file : files) {
        const QString value = readDesktopGroup(file, QStringLiteral("Default Applications")).value(type);
        for (const QString& id : value.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            ids << id;
    }
    return ids;
}

} // namespace

QStringList CDesktopApplications::applicationFolders()
{
    return QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("applications"),
                                     QStandardPaths::LocateDirectory);
}

bool CDesktopApplications::ReadEntry(const QString& desktopFile, Application& application)
{
    const QHash<QString, QString> entry = readDesktopGroup(desktopFile, QStringLiteral("Desktop Entry"));
    if (entry.value(QStringLiteral("Type")) != QLatin1String("Application")
        || entry.value(QStringLiteral("Exec")).isEmpty()
        || entry.value(QStringLiteral("Hidden")) == QLatin1String("true"))
        return false;
    application.Id = QFileInfo(desktopFile).fileName();
    application.Name = entry.value(QStringLiteral("Name"), application.Id);
    application.Exec = entry.value(QStringLiteral("Exec"));
    application.Icon = entry.value(QStringLiteral("Icon"));
    return true;
}

std::vector<CDesktopApplications::Application> CDesktopApplications::ForFile(const QString& path)
{
    // The file's type and its kinds by its name, from the type table; none
    // while it is unread.
    QStringList types;
    if (const std::shared_ptr<const CFileTypeTable> table = CFileTypes::Table()) {
        const QString name = table->TypeOfFileName(path).name;
        types << name << table->Ancestors(name);
    }
    const QStringList folders = applicationFolders();

    // Every entry by id; the first folder that holds an id wins.
    QHash<QString, QString> fileOfId;
    QHash<QString, QStringList> typesOfId;
    QStringList order;
    for (const QString& folder : folders) {
        for (const QString& name : QDir(folder).entryList({QStringLiteral("*.desktop")}, QDir::Files)) {
            if (fileOfId.contains(name))
                continue;
            const QString file = folder + QLatin1Char('/') + name;
            fileOfId.insert(name, file);
            typesOfId.insert(name, readDesktopGroup(file, QStringLiteral("Desktop Entry"))
                                       .value(QStringLiteral("MimeType"))
                                       .split(QLatin1Char(';'), Qt::SkipEmptyParts));
            order << name;
        }
    }
    QStringList chosen;
    for (const QString& wanted : types) {
        for (const QString& id : defaultsFor(wanted, folders)) {
            if (fileOfId.contains(id) && !chosen.contains(id))
                chosen << id;
        }
    }
    for (const QString& wanted : types) {
        for (const QString& id : order) {
            if (typesOfId.value(id).contains(wanted) && !chosen.contains(id))
                chosen << id;
        }
    }
    std::vector<Application> applications;
    for (const QString& id : chosen) {
        Application application;
        if (ReadEntry(fileOfId.value(id), application))
            applications.push_back(application);
    }
    return applications;
}

QStringList CDesktopApplications::CommandLine(const Application& application, const QString& path,
                                              const QString& desktopFile)
{
    QStringList split;
    if (!splitExec(application.Exec, split) || split.isEmpty())
        return {};
    QStringList arguments;
    bool fileGiven = false;
    for (const QString& argument : split) {
        if (argument == QLatin1String("%f") || argument == QLatin1String("%F")) {
            arguments << path;
            fileGiven = true;
            continue;
        }
        if (argument == QLatin1String("%u") || argument == QLatin1String("%U")) {
            arguments << QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
            fileGiven = true;
            continue;
        }
        if (argument == QLatin1String("%i")) {
            if (!application.Icon.isEmpty())
                arguments << QStringLiteral("--icon") << application.Icon;
            continue;
        }
        QString expanded;
        for (qsizetype i = 0; i < argument.size(); ++i) {
            if (argument[i] != QLatin1Char('%') || i + 1 >= argument.size()) {
                expanded += argument[i];
                continue;
            }
            const QChar code = argument[++i];
            if (code == QLatin1Char('%'))
                expanded += QLatin1Char('%');
            else if (code == QLatin1Char('c'))
                expanded += application.Name;
            else if (code == QLatin1Char('k'))
                expanded += desktopFile;
        }
        arguments << expanded;
    }
    if (!fileGiven)
        arguments << path;
    return arguments;
}

bool CDesktopApplications::Launch(const Application& application, const QString& path)
{
    QStringList arguments = CommandLine(application, path);
    if (arguments.isEmpty())
        return false;
    const QString program = arguments.takeFirst();
    return startDetached(program, arguments);
}

bool CDesktopApplications::OpenUrl(const QUrl& url)
{
    return startDetached(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
}
