#include "CFileDragDrop.h"

#include "CFileRecordStore.h"

#include <QDir>
#include <QDrag>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

QString CFileDragDrop::MarkerMimeType()
{
    return QStringLiteral("application/x-VelmoraPDFManager_3C71E0B4-9A2D-4F5E-8B61-D40C7A92E5F3");
}

QMimeData* CFileDragDrop::MakeDragData(const QStringList& paths)
{
    if (paths.isEmpty())
        return nullptr;
    QList<QUrl> urls;
    urls.reserve(paths.size());
    for (const QString& path : paths)
        urls.push_back(QUrl::fromLocalFile(path));
    auto* data = new QMimeData;
    data->setUrls(urls);
    data->setData(MarkerMimeType(), QByteArray(1, '\0'));
    return data;
}

void CFileDragDrop::StartDrag(QWidget* source, const QStringList& paths)
{
    QMimeData* data = MakeDragData(paths);
    if (!data)
        return;
    auto* drag = new QDrag(source);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

QStringList CFileDragDrop::DroppedPaths(const QMimeData* data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths << url.toLocalFile();
    }
    return paths;
}

bool CFileDragDrop::ForEachUriListPath(const QByteArray& uriList, const std::function<bool(const QString&)>& take)
{
    for (qsizetype start = 0; start < uriList.size();) {
        qsizetype end = uriList.indexOf('\n', start);
        if (end < 0)
            end = uriList.size();
        const QByteArray line = uriList.mid(start, end - start).trimmed();
        start = end + 1;
        if (line.isEmpty())
            continue;
        const QUrl url = QUrl::fromEncoded(line);
        const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
        if (!path.isEmpty() && !take(path))
            return false;
    }
    return true;
}

bool CFileDragDrop::HasDroppedFiles(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return false;
    return !ForEachUriListPath(data->data(UriListMimeType()), [](const QString&) { return false; });
}

bool CFileDragDrop::IsOwnDrop(const QDropEvent* event, const QObject* list)
{
    return event && list && event->source() == list;
}

int CFileDragDrop::DroppedKind(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir() && QDir(path).isReadable())
        return CFileRecordStore::kDroppedFolder;
    return CFileRecordStore::kDroppedFile;
}

QString CFileDragDrop::NavigationTarget(const QStringList& paths)
{
    if (paths.isEmpty())
        return {};
    const QString& first = paths.front();
    if (QFileInfo(first).isDir())
        return first;
    return QFileInfo(first).path();
}

bool CFileDragDrop::HandleNavigationDrop(QEvent* event, const QObject* source, QString& target)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    auto* drop = static_cast<QDropEvent*>(event);
    const QStringList paths = DroppedPaths(drop->mimeData());
    if (paths.isEmpty() || IsOwnDrop(drop, source)) {
        drop->ignore();
        return true;
    }
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (type == QEvent::Drop)
        target = NavigationTarget(paths);
    return true;
}
