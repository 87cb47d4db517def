#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QThread>

// The kernel's watcher, telling when it has begun to watch a folder: what
// changed between the folder's listing and that moment was seen by neither.
class CFolderWatchStarter : public QFileSystemWatcher
{
    Q_OBJECT
public:
    // Watches `folder` unless it is watched already.
    void Start(const QString& folder);
    // Stops watching `folder`, where it is watched.
    void Stop(const QString& folder);

signals:
    void started(const QString& folder);
};

// Watches folders for changes from a thread of its own: the kernel takes a
// while to watch a folder of many entries, and a folder on a volume that
// does not answer never lets go of the thread; the window never waits for
// it, nor does the watcher's destruction. Changes are reported on the
// thread that made the watcher.
class CFolderWatcher : public QObject
{
    Q_OBJECT
public:
    explicit CFolderWatcher(QObject* parent = nullptr);
    // Hands the thread off to end by itself, its objects with it, and to be
    // freed on this thread once it has; one held by a folder that does not
    // answer is left to its disk.
    ~CFolderWatcher() override;

    // Starts watching a folder unless it is watched already; returns at once.
    void Watch(const QString& folder);
    // Stops watching a folder no longer shown; returns at once.
    void Unwatch(const QString& folder);

signals:
    void folderChanged(const QString& folder);

private:
    QThread* m_thread; // freed once it has ended
    CFolderWatchStarter* m_watcher; // lives on m_thread, deleted when it ends
};
