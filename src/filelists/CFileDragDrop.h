#pragma once

#include "platform/CBoundedPathQuery.h"

#include <QString>
#include <QStringList>

#include <functional>

class QDropEvent;
class QEvent;
class QMimeData;
class QObject;
class QWidget;

// The one way files leave and enter the program's lists, the folder tree
// and the address bar. Drags are copy only and offer the files as
// percent-encoded file URLs (text/uri-list) in the list's order, with the
// program's marker beside them. Drops take file URLs only, each path whole.
class CFileDragDrop
{
public:
    // "application/x-" and the marker's registered name; its data is one zero byte.
    static QString MarkerMimeType();
    static QString UriListMimeType() { return QStringLiteral("text/uri-list"); }

    // The data of a drag of these paths; nullptr when there are none.
    static QMimeData* MakeDragData(const QStringList& paths);
    // Runs a copy-only drag from `source`; returns when the drag has ended.
    static void StartDrag(QWidget* source, const QStringList& paths);

    // The local paths of the file URLs in the data, in order; other URLs
    // and other formats are left out.
    static QStringList DroppedPaths(const QMimeData* data);
    // The data names at least one local file; reads only up to the first.
    static bool HasDroppedFiles(const QMimeData* data);
    // Each local path of a text/uri-list, one line at a time, handed to
    // `take`, which returns false to stop; false when it stopped.
    static bool ForEachUriListPath(const QByteArray& uriList, const std::function<bool(const QString&)>& take);
    // A drop is a list's own exactly when the drag started in that list.
    static bool IsOwnDrop(const QDropEvent* event, const QObject* list);
    // Folder or file: a folder whose entries can be read is added as a
    // folder, anything else as a file. Reads the disk: for a look sent
    // through the door (CBoundedPathQuery), whose unanswered look counts as
    // kDroppedNoAnswer.
    static int DroppedKind(const QString& path);
    // Where a drop of `path` navigates once the door said what it is: the
    // path itself when it is a folder, or one whose disk does not answer
    // (shown as such), else its folder.
    static QString NavigationTarget(const QString& path, CBoundedPathQuery::Kind kind);
    // For the places a drop navigates (the folder tree, the address bar,
    // the Explorer list): takes a drag or drop event that carries files and
    // does not come from `source`, and sets `dropped` to the first dropped
    // path on the drop, unlooked at: the caller asks the door what it is
    // (NavigationTarget). False when the event is not such an event; a
    // refused drag is ignored.
    static bool HandleNavigationDrop(QEvent* event, const QObject* source, QString& dropped);
};
