#include "controls/dialogs/CFileDialogSideBar.h"

#include "platform/CBoundedPathQuery.h"
#include "platform/CVolumeService.h"
#include "platform/LocalFileName.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

using Place = CFileDialogSideBar::Place;

QString lastName(const QString& path)
{
    return path == QLatin1String("/") ? path : path.section(u'/', -1);
}

void addPlace(QList<Place>& places, const QString& home, const Place& place)
{
    const QString path = QDir::cleanPath(place.path);
    if (path.isEmpty() || path == QDir::cleanPath(home) || path == QLatin1String("/"))
        return;
    for (const Place& known : places) {
        if (known.path == path)
            return;
    }
    places << Place{place.name, path};
}

// The toolkit reads where a standard folder is from the user's folders
// file: read through the door, where the file lies, as is the look at the
// folder itself, where it lies.
void addStandardFolder(QList<Place>& places, const QString& home, const QString& config,
                       QStandardPaths::StandardLocation location, const QString& name)
{
    const QString path = CBoundedPathQuery::Ask<QString>(config + QStringLiteral("/user-dirs.dirs"), [location] {
                             return QStandardPaths::writableLocation(location);
                         }).value_or(QString());
    if (!path.isEmpty()
        && CBoundedPathQuery::Ask<bool>(path, [path] { return LocalFileName::IsFolder(path); }).value_or(false))
        addPlace(places, home, {name, path});
}

QByteArray readSmallFile(const QString& path)
{
    constexpr qint64 kMostRead = 1 << 20; // a bookmarks file is a few lines
    return CBoundedPathQuery::Ask<QByteArray>(path,
                                              [path] {
                                                  QFile file(path);
                                                  if (!LocalFileName::IsFile(path) || !file.open(QIODevice::ReadOnly))
                                                      return QByteArray();
                                                  return file.read(kMostRead);
                                              })
        .value_or(QByteArray());
}

} // namespace

QList<Place> CFileDialogSideBar::ParseBookmarks(const QByteArray& bookmarks)
{
    QList<Place> places;
    for (const QByteArray& line : bookmarks.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        const qsizetype space = trimmed.indexOf(' ');
        const QString path = LocalFileName::FromFileUrl(space < 0 ? trimmed : trimmed.left(space));
        if (path.isEmpty())
            continue;
        const QString label = space < 0 ? QString() : QString::fromUtf8(trimmed.mid(space + 1)).trimmed();
        places << Place{label.isEmpty() ? lastName(path) : label, path};
    }
    return places;
}

QList<Place> CFileDialogSideBar::FindPlaces(const QString& home)
{
    QList<Place> places;
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    addStandardFolder(places, home, config, QStandardPaths::DesktopLocation, QStringLiteral("Desktop"));
    addStandardFolder(places, home, config, QStandardPaths::DocumentsLocation, QStringLiteral("Documents"));
    for (const Place& bookmark : ParseBookmarks(readSmallFile(config + QStringLiteral("/gtk-3.0/bookmarks"))))
        addPlace(places, home, bookmark);
    for (const VolumeInfo& volume : CVolumeService::Volumes()) {
        if (volume.kind != VolumeKind::Local)
            addPlace(places, home, {volume.displayName, volume.rootPath});
    }
    return places;
}
