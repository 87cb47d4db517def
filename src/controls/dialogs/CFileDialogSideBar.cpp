/*
 * Gathers places from three sources in a fixed order: standard folders, bookmarks, then volumes.
 * Each candidate goes through addPlace, which cleans the path and drops repeats, so the earliest
 * source decides the name a path is shown under. The folder checks and the bookmarks read go
 * through CBoundedPathQuery, where no answer counts as a missing folder or an empty file.
 */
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
    // The last section of "/a/b" is "b", but that of "/" is empty, so the root stands for itself.
    return path == QLatin1String("/") ? path : path.section(u'/', -1);
}

void addPlace(QList<Place>& places, const QString& home, const Place& place)
{
    // Cleaning comes before the comparisons, so that "/a/b/" and "/a/b" count as one place.
    const QString path = QDir::cleanPath(place.path);
    if (path.isEmpty() || path == QDir::cleanPath(home) || path == QLatin1String("/"))
        return;
    for (const Place& known : places) {
        if (known.path == path)
            return;
    }
    places << Place{place.name, path};
}

// The look at a standard folder goes through the door, where it lies.
void addStandardFolder(QList<Place>& places, const QString& home, const QString& path, const QString& name)
{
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
                                                  // The file check comes before open, since opening a
                                                  // FIFO for reading can wait for a writer.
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

QList<Place> CFileDialogSideBar::FindPlaces(const QString& home, const CUserFolders::Table& folders)
{
    QList<Place> places;
    addStandardFolder(places, home, folders.desktop, QStringLiteral("Desktop"));
    addStandardFolder(places, home, folders.documents, QStringLiteral("Documents"));
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    for (const Place& bookmark : ParseBookmarks(readSmallFile(config + QStringLiteral("/gtk-3.0/bookmarks"))))
        addPlace(places, home, bookmark);
    for (const VolumeInfo& volume : CVolumeService::Volumes()) {
        // Volumes come last, so one that is also bookmarked keeps the bookmark's label.
        if (volume.kind != VolumeKind::Local)
            addPlace(places, home, {volume.displayName, volume.rootPath});
    }
    return places;
}
