/*
 * Turns environment variables into ordered lists of base folders and sorts paths into the user's
 * own and the shared ones. Data and Config pass their variable names and defaults to one helper,
 * which reads the environment anew on each call. Shared builds on both lists and on InHome, and
 * relies on the user's own folder being first.
 */
#include "platform/XdgFolders.h"

#include <QDir>

#include <algorithm>
#include <iterator>

namespace {

// The folders of a kind by priority: the home one (`homeVariable`, else
// `homeDefault` under home), then those of `listVariable` (else
// `listDefault`). Relative names are not folders of the kind.
QStringList folders(const char* homeVariable, const char* homeDefault, const char* listVariable,
                    const char* listDefault)
{
    QStringList result;
    QString home = QString::fromLocal8Bit(qgetenv(homeVariable));
    if (home.isEmpty() || QDir::isRelativePath(home))
        home = XdgFolders::Home() + QLatin1String(homeDefault);
    result << QDir::cleanPath(home);
    QString list = QString::fromLocal8Bit(qgetenv(listVariable));
    // The default replaces an empty list only: one that holds nothing but relative names adds no
    // folder.
    if (list.isEmpty())
        list = QLatin1String(listDefault);
    for (const QString& folder : list.split(u':', Qt::SkipEmptyParts)) {
        const QString clean = QDir::cleanPath(folder);
        // Compared once cleaned, so "/usr/share/" after "/usr/share" is dropped and the earlier
        // one keeps its priority.
        if (!QDir::isRelativePath(clean) && !result.contains(clean))
            result << clean;
    }
    return result;
}

} // namespace

QString XdgFolders::Home()
{
    return QDir::cleanPath(QString::fromLocal8Bit(qgetenv("HOME")));
}

bool XdgFolders::InHome(const QString& path)
{
    const QString home = Home();
    // `path` is compared as given, so callers clean it first. The added separator keeps
    // "/home/anna" out of "/home/ann".
    return !home.isEmpty() && home != u"/" && (path == home || path.startsWith(home + u'/'));
}

QStringList XdgFolders::Data()
{
    return folders("XDG_DATA_HOME", "/.local/share", "XDG_DATA_DIRS", "/usr/local/share:/usr/share");
}

QStringList XdgFolders::Config()
{
    return folders("XDG_CONFIG_HOME", "/.config", "XDG_CONFIG_DIRS", "/etc/xdg");
}

QStringList XdgFolders::Shared(const QStringList& paths)
{
    const QString users[] = {Data().constFirst(), Config().constFirst()};
    QStringList shared;
    for (const QString& path : paths) {
        const QString clean = QDir::cleanPath(path);
        const bool own = InHome(clean) || std::any_of(std::begin(users), std::end(users), [&](const QString& folder) {
                             return clean == folder || clean.startsWith(folder + u'/');
                         });
        // The path goes out as it came in, not cleaned.
        if (!own)
            shared << path;
    }
    return shared;
}

QStringList XdgFolders::Under(QStringList folders, const QString& leaf)
{
    // Joined as plain text: `leaf` brings its own leading separator.
    for (QString& folder : folders)
        folder += leaf;
    return folders;
}
