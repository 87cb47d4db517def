#pragma once

#include <QObject>
#include <QString>
#include <QThread>

class QFileSystemWatcher;

// Watches folders for changes from a thread of its own: the kernel takes a
// while to watch a folder of many entries, and the window never waits for
// it. Changes are reported on the thread that made the watcher.
class CFolderWatcher : public QObject
{
    Q_OBJECT
public:
    explicit CFolderWatcher(QObject* parent = nullptr);
    ~CFolderWatcher() override;

    // Starts watching a folder unless it is watched already; returns at once.
    void Watch(const QString& folder);

signals:
    void folderChanged(const QString& folder);

private:
    QThread m_thread;
    QFileSystemWatcher* m_watcher; // lives on m_thread, deleted when it ends
};
