/*
 * Finds the applications that can open a file, from the desktop entries and mimeapps lists in the
 * XDG folders, and starts them. Start has a worker read everything into one Catalogue, which is
 * published under a mutex and not changed afterwards; then `arrived` is emitted in the instance's
 * thread. ForFile answers none until both the catalogue and the file type table are there, so a
 * caller has to ask again later. Launch turns an Application's Exec line into arguments through
 * CommandLine and starts the program detached.
 */
#include "platform/CDesktopApplications.h"

#include "platform/CBoundedCall.h"
#include "platform/CBoundedPathQuery.h"
#include "platform/CFileTypes.h"
#include "platform/CPlaceGates.h"
#include "platform/CProfileStore.h"
#include "platform/XdgFolders.h"

#include <QCoreApplication>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTextStream>
#include <QUrl>

#include <atomic>
#include <memory>
#include <mutex>

namespace {

// Started with the user's own environment, never the stand-in config
// folder's, which goes when we end while the program may still run.
bool startDetached(const QString& program, const QStringList& arguments)
{
    // The object merely carries the settings: a detached program is not ended when it is
    // destroyed.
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
        // A backslash at the very end has nothing to escape and is kept.
        if (value[i] != QLatin1Char('\\') || i + 1 >= value.size()) {
            result += value[i];
            continue;
        }
        // Taking the code along with its backslash keeps pairs together: two backslashes followed
        // by n give a backslash and an n, not a line break.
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
    // A file that cannot be opened gives no keys, which applicationOf then treats as no
    // application.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return values;
    QTextStream in(&file);
    bool inGroup = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Any other header switches reading off, so the Name or Exec of a further group, such
            // as an action's, cannot replace the wanted group's.
            inGroup = line == QLatin1Char('[') + group + QLatin1Char(']');
            continue;
        }
        // The cut is at the first equals sign, so "Exec=env A=1 app" gives the key Exec and the
        // value "env A=1 app". A line that starts with the sign has no key and is dropped; of a
        // repeated key the last value stays. "Name[de]" is a key of its own and leaves Name alone.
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
    // Records that the current argument had quotes, so that "" yields an empty argument instead of
    // none.
    bool any = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            // The escaped character is taken as it is, so an escaped quote does not end the quoted
            // part.
            if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
                current += exec[++i];
            } else if (c == QLatin1Char('"')) {
                // The argument goes on after the closing quote: a"b c"d is the single argument ab
                // cd.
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
    // An unclosed quote rejects the whole line. `arguments` may already hold its first parts by
    // then, so the caller must drop them on false.
    if (quoted)
        return false;
    if (any || !current.isEmpty())
        arguments << current;
    return true;
}

// The application an entry's group describes, by its file's name; none
// when it is no usable application.
std::optional<CDesktopApplications::Application> applicationOf(const QString& id, const QHash<QString, QString>& entry)
{
    if (entry.value(QStringLiteral("Type")) != QLatin1String("Application")
        || entry.value(QStringLiteral("Exec")).isEmpty()
        || entry.value(QStringLiteral("Hidden")) == QLatin1String("true"))
        return std::nullopt;
    CDesktopApplications::Application application;
    application.Id = id;
    // The file's name stands in when the entry has no Name key.
    application.Name = entry.value(QStringLiteral("Name"), id);
    application.Exec = entry.value(QStringLiteral("Exec"));
    application.Icon = entry.value(QStringLiteral("Icon"));
    return application;
}

} // namespace

// What the desktop's entries say, read once.
struct CDesktopApplications::Catalogue {
    struct Entry {
        std::optional<Application> application; // none: the id is hidden or no application
        QStringList types;
    };
    QHash<QString, Entry> byId; // the first folder that holds an id wins
    QStringList order; // the ids in the order their folders list them
    QHash<QString, QStringList> defaults; // type: ids, by the lists' priority

    void AddFolder(const QString& folder)
    {
        for (const QString& name : QDir(folder).entryList({QStringLiteral("*.desktop")}, QDir::Files)) {
            if (byId.contains(name))
                continue;
            const QHash<QString, QString> group =
                readDesktopGroup(folder + QLatin1Char('/') + name, QStringLiteral("Desktop Entry"));
            Entry entry;
            entry.types = group.value(QStringLiteral("MimeType")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
            // An entry without a usable application is stored as well, so that its id counts as
            // taken when the parts are merged.
            entry.application = applicationOf(name, group);
            byId.insert(name, entry);
            order << name;
            CPlaceGates::Beat(); // a long folder is slow, not silent
        }
    }
    // Takes what a look read into a part of its own: a look the door gave
    // up on may still be filling its part, which is then never taken.
    void Merge(const Catalogue& part)
    {
        for (const QString& id : part.order) {
            // The earlier part keeps the id even when its application is none: an entry with
            // Hidden=true in the first folder therefore also hides a usable one of the same name
            // in a later folder.
            if (!byId.contains(id)) {
                byId.insert(id, part.byId.value(id));
                order << id;
            }
        }
        // Ids from a later list go behind those already there: a.desktop from the first list and
        // b.desktop from the second give a, then b.
        for (auto it = part.defaults.cbegin(); it != part.defaults.cend(); ++it)
            defaults[it.key()] += it.value();
    }
    void AddDefaults(const QString& mimeAppsList)
    {
        const QHash<QString, QString> group = readDesktopGroup(mimeAppsList, QStringLiteral("Default Applications"));
        for (auto it = group.cbegin(); it != group.cend(); ++it)
            defaults[it.key()] += it.value().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }
    std::vector<Application> For(const QStringList& types) const
    {
        // Defaults for all the types come before applications that merely declare a type. For
        // text/x-c with the ancestor text/plain, a default for text/plain is thus listed ahead of
        // an application that only declares text/x-c. Within each pass the order of `types`
        // decides, and an id keeps its first position.
        QStringList chosen;
        for (const QString& wanted : types) {
            for (const QString& id : defaults.value(wanted)) {
                // A list may name an entry that no folder holds; such an id is skipped.
                if (byId.contains(id) && !chosen.contains(id))
                    chosen << id;
            }
        }
        for (const QString& wanted : types) {
            for (const QString& id : order) {
                if (byId.value(id).types.contains(wanted) && !chosen.contains(id))
                    chosen << id;
            }
        }
        std::vector<Application> applications;
        for (const QString& id : chosen) {
            // Hidden ids drop out here. The reference to its member keeps the temporary Entry
            // alive for the whole if statement.
            if (const std::optional<Application>& application = byId.value(id).application)
                applications.push_back(*application);
        }
        return applications;
    }
};

struct CDesktopApplications::State {
    // Stays true once a reader runs, so the entries are read a single time; a failed thread start
    // clears it.
    std::atomic<bool> started{false};
    // Guards the pointer below, not what it points to: a published catalogue is const and is read
    // without the lock.
    std::mutex mutex;
    std::shared_ptr<const Catalogue> catalogue; // none until read

    // On the reader's worker: each folder and list through the door, so a
    // home disk that does not answer costs its entries alone.
    static std::shared_ptr<const Catalogue> read()
    {
        auto catalogue = std::make_shared<Catalogue>();
        const QStringList data = XdgFolders::Under(XdgFolders::Data(), QStringLiteral("/applications"));
        // The config lists go in ahead of the data folders' lists, and Merge keeps that order, so
        // their defaults rank first.
        QStringList lists = XdgFolders::Under(XdgFolders::Config(), QStringLiteral("/mimeapps.list"));
        for (const QString& folder : data)
            lists << folder + QStringLiteral("/mimeapps.list");
        for (const QString& list : lists) {
            auto part = std::make_shared<Catalogue>();
            if (CBoundedPathQuery::Look(list, [part, list] { part->AddDefaults(list); }))
                catalogue->Merge(*part);
        }
        for (const QString& folder : data) {
            // The lambda shares ownership of the part, so a look that finishes after it was given
            // up on still writes to live memory. When Look returns true the lambda has run to its
            // end, and the part is complete.
            auto part = std::make_shared<Catalogue>();
            if (CBoundedPathQuery::Look(folder, [part, folder] { part->AddFolder(folder); }))
                catalogue->Merge(*part);
        }
        return catalogue;
    }
};

CDesktopApplications::State& CDesktopApplications::state()
{
    static State* const shared = new State; // never destroyed: the reader may outlive the program's end
    return *shared;
}

CDesktopApplications& CDesktopApplications::Instance()
{
    static CDesktopApplications* const instance = [] {
        auto* applications = new CDesktopApplications;
        // The first call may come from any thread, and a QObject belongs to the thread that made
        // it. Queued calls need an event loop there, so the instance moves to the application's
        // thread when an application exists.
        if (QCoreApplication* application = QCoreApplication::instance())
            applications->moveToThread(application->thread());
        return applications;
    }();
    return *instance;
}

void CDesktopApplications::Start()
{
    CFileTypes::Instance().Start();
    // Fetched before the worker starts, so the instance is created on the calling thread and not
    // on the reader's.
    CDesktopApplications* const instance = &Instance();
    State& shared = state();
    // The exchange lets one of several simultaneous callers through; the others return at once.
    if (shared.started.exchange(true))
        return;
    const bool running = CBoundedCall::Start([instance, &shared] {
                             // Read before the lock is taken, so ForFile waits at most for a
                             // pointer to be moved and not for a disk.
                             std::shared_ptr<const Catalogue> catalogue = State::read();
                             {
                                 const std::lock_guard lock(shared.mutex);
                                 shared.catalogue = std::move(catalogue);
                             }
                             // Queued after the catalogue is in place, so a slot that calls
                             // ForFile finds it. The signal is emitted in the instance's thread,
                             // not on this worker.
                             QMetaObject::invokeMethod(
                                 instance, [instance] { emit instance->arrived(); }, Qt::QueuedConnection);
                         }).has_value();
    if (!running)
        shared.started = false; // no thread to be had: the next ask tries again
}

std::optional<std::vector<CDesktopApplications::Application>> CDesktopApplications::ForFile(const QString& path)
{
    // Costs little once the reader has started, and tries again after an earlier failure to get a
    // thread.
    Start();
    std::shared_ptr<const Catalogue> catalogue;
    {
        const std::lock_guard lock(state().mutex);
        // Copying the pointer keeps the catalogue alive for the search, which then runs without
        // the lock.
        catalogue = state().catalogue;
    }
    const std::shared_ptr<const CFileTypeTable> table = CFileTypes::Instance().Current();
    if (!catalogue || !table)
        return std::nullopt;
    // The file's type and its kinds by its name.
    const QString name = table->TypeOfFileName(path).name;
    // The file's own type stands before its ancestors, which is the order For ranks by.
    return catalogue->For(QStringList{name} + table->Ancestors(name));
}

QStringList CDesktopApplications::CommandLine(const Application& application, const QString& path,
                                              const QString& desktopFile)
{
    QStringList split;
    // An empty result stands for an Exec line that cannot be used; Launch tests for it.
    if (!splitExec(application.Exec, split) || split.isEmpty())
        return {};
    QStringList arguments;
    bool fileGiven = false;
    for (const QString& argument : split) {
        // Codes are replaced after the line was split, so a path with blanks or quotes remains one
        // argument.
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
            // This code turns into two arguments, or into none when the entry has no icon.
            if (!application.Icon.isEmpty())
                arguments << QStringLiteral("--icon") << application.Icon;
            continue;
        }
        QString expanded;
        for (qsizetype i = 0; i < argument.size(); ++i) {
            // A percent sign that ends the argument is kept as text.
            if (argument[i] != QLatin1Char('%') || i + 1 >= argument.size()) {
                expanded += argument[i];
                continue;
            }
            // The code is consumed with its percent sign, so one not handled below vanishes whole.
            // "--name=%c" with the name Editor gives "--name=Editor", and "100%%" gives "100%".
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
    // An Exec line without a file code still gets the file, as its last argument: "viewer" becomes
    // viewer, /tmp/a.
    if (!fileGiven)
        arguments << path;
    return arguments;
}

bool CDesktopApplications::Launch(const Application& application, const QString& path)
{
    QStringList arguments = CommandLine(application, path);
    if (arguments.isEmpty())
        return false;
    // The list is not empty here, which takeFirst requires; what remains are the program's
    // arguments.
    const QString program = arguments.takeFirst();
    return startDetached(program, arguments);
}

bool CDesktopApplications::OpenUrl(const QUrl& url)
{
    // The address is handed over as one argument without a shell in between, so characters such as
    // & or ; have no special meaning.
    return startDetached(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
}
