#pragma once

#include <QObject>
#include <QString>
#include <QThread>

class QFileSystemWatcher;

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
    QFileSystemWatcher* m_watcher; // lives on m_thread, deleted when it ends
};
