/*
 * Turns lists of local paths into drag data and drag data back into paths. ForEachUriListPath is
 * the one parser: DroppedPaths collects what it hands over, and HasDroppedFiles stops it at the
 * first path. HandleNavigationDrop builds on DroppedPaths and leaves the dropped path to its
 * caller, who passes it to NavigationTarget together with the kind found for it.
 */
#include "filelists/CFileDragDrop.h"

#include "filelists/CFileRecordStore.h"
#include "platform/CBoundedPathQuery.h"
#include "platform/LocalFileName.h"

#include <QDir>
#include <QDrag>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <unistd.h>

QString CFileDragDrop::MarkerMimeType()
{
    return QStringLiteral("application/x-VelmoraPDFManager_3C71E0B4-9A2D-4F5E-8B61-D40C7A92E5F3");
}

QMimeData* CFileDragDrop::MakeDragData(const QStringList& paths)
{
    if (paths.isEmpty())
        return nullptr;
    // The URLs carry the names' bytes, which QUrl would turn into U+FFFD
    // where they are not UTF-8.
    QByteArray uriList;
    for (const QString& path : paths)
        uriList += LocalFileName::ToFileUrl(path) + "\r\n";
    auto* data = new QMimeData;
    data->setData(UriListMimeType(), uriList);
    data->setData(MarkerMimeType(), QByteArray(1, '\0'));
    return data;
}

void CFileDragDrop::StartDrag(QWidget* source, const QStringList& paths)
{
    QMimeData* data = MakeDragData(paths);
    if (!data)
        return;
    // QDrag takes ownership of the mime data, and Qt disposes of the drag itself once it is over,
    // so nothing is deleted here.
    auto* drag = new QDrag(source);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

QStringList CFileDragDrop::DroppedPaths(const QMimeData* data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    ForEachUriListPath(data->data(UriListMimeType()), [&paths](const QString& path) {
        paths << path;
        return true;
    });
    return paths;
}

bool CFileDragDrop::ForEachUriListPath(const QByteArray& uriList, const std::function<bool(const QString&)>& take)
{
    for (qsizetype start = 0; start < uriList.size();) {
        qsizetype end = uriList.indexOf('\n', start);
        if (end < 0)
            end = uriList.size();
        const QByteArray line = uriList.mid(start, end - start).trimmed();
        // Stepping past the newline also ends the loop after a last line without one: there `end`
        // is the size and `start` becomes size + 1. The "\r" of a "\r\n" ending went with
        // trimmed().
        start = end + 1;
        if (line.isEmpty())
            continue;
        if (line.startsWith('#'))
            continue;
        const QString path = LocalFileName::FromFileUrl(line);
        if (!path.isEmpty() && !take(path))
            return false;
    }
    return true;
}

bool CFileDragDrop::HasDroppedFiles(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return false;
    // The callback refuses the first path it gets, so false from the walk means that a path was
    // found.
    return !ForEachUriListPath(data->data(UriListMimeType()), [](const QString&) { return false; });
}

bool CFileDragDrop::IsOwnDrop(const QDropEvent* event, const QObject* list)
{
    return event && list && event->source() == list;
}

int CFileDragDrop::DroppedKind(const QString& path)
{
    // Listing a folder needs read permission for its names and execute permission to reach the
    // entries; a folder lacking either is taken as a file.
    const bool listable =
        LocalFileName::IsFolder(path) && ::access(LocalFileName::Encode(path).constData(), R_OK | X_OK) == 0;
    return listable ? CFileRecordStore::kDroppedFolder : CFileRecordStore::kDroppedFile;
}

QString CFileDragDrop::NavigationTarget(const QString& path, CBoundedPathQuery::Kind kind)
{
    if (kind == CBoundedPathQuery::Kind::Folder || kind == CBoundedPathQuery::Kind::NoAnswer)
        return path;
    // Works on the text of the path alone: "/a/b.pdf" gives "/a".
    return QFileInfo(path).path();
}

bool CFileDragDrop::HandleNavigationDrop(QEvent* event, const QObject* source, QString& dropped)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    // The cast holds for all three types, as Qt derives the enter and move events from QDropEvent.
    auto* drop = static_cast<QDropEvent*>(event);
    const QStringList paths = DroppedPaths(drop->mimeData());
    if (paths.isEmpty() || IsOwnDrop(drop, source)) {
        drop->ignore();
        return true;
    }
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (type == QEvent::Drop)
        dropped = paths.front();
    return true;
}
