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
    // How long the destruction lets the thread end before leaving it to itself.
    static constexpr int kSettleMs = 500;

    explicit CFolderWatcher(QObject* parent = nullptr);
    ~CFolderWatcher() override;

    // Starts watching a folder unless it is watched already; returns at once.
    void Watch(const QString& folder);

signals:
    void folderChanged(const QString& folder);

private:
    QThread* m_thread; // deleted with the watcher when it ended in time, else left
    CFolderWatchStarter* m_watcher; // lives on m_thread, deleted when it ends
};
