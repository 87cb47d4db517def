#include "browser/CFolderWatcher.h"

#include <QSet>

namespace {

// The threads of watchers that have gone, until they have ended and been
// freed: kept where the leak check finds them, since one held by a disk
// that does not answer may outlive the program's event loop. GUI thread.
QSet<QThread*>& endingThreads()
{
    static auto* threads = new QSet<QThread*>;
    return *threads;
}

} // namespace

void CFolderWatchStarter::Start(const QString& folder)
{
    if (!directories().contains(folder) && addPath(folder))
        emit started(folder);
}

void CFolderWatchStarter::Stop(const QString& folder)
{
    if (directories().contains(folder))
        removePath(folder);
}

CFolderWatcher::CFolderWatcher(QObject* parent)
    : QObject(parent)
    , m_thread(new QThread)
    , m_watcher(new CFolderWatchStarter)
{
    m_watcher->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_watcher, &QObject::deleteLater);
    // Freed on this thread once the thread has ended: its end may come
    // long after the watcher has gone.
    connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    connect(m_thread, &QObject::destroyed, [thread = m_thread] { endingThreads().remove(thread); });
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &CFolderWatcher::folderChanged);
    // A folder is looked at again once watched, so an entry made while the
    // watch was on its way is not missed.
    connect(m_watcher, &CFolderWatchStarter::started, this, &CFolderWatcher::folderChanged);
    m_thread->setObjectName(QStringLiteral("Folder watcher"));
    m_thread->start();
}

CFolderWatcher::~CFolderWatcher()
{
    endingThreads().insert(m_thread);
    m_thread->quit();
}

void CFolderWatcher::Watch(const QString& folder)
{
    if (folder.isEmpty())
        return;
    // The watcher drops a folder that is removed; one made again under its
    // name is watched anew.
    QMetaObject::invokeMethod(m_watcher, [watcher = m_watcher, folder] { watcher->Start(folder); });
}

void CFolderWatcher::Unwatch(const QString& folder)
{
    if (!folder.isEmpty())
        QMetaObject::invokeMethod(m_watcher, [watcher = m_watcher, folder] { watcher->Stop(folder); });
}
