#include "browser/CFolderWatcher.h"

void CFolderWatchStarter::Start(const QString& folder)
{
    if (!directories().contains(folder) && addPath(folder))
        emit started(folder);
}

CFolderWatcher::CFolderWatcher(QObject* parent)
    : QObject(parent)
    , m_thread(new QThread)
    , m_watcher(new CFolderWatchStarter)
{
    m_watcher->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_watcher, &QObject::deleteLater);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &CFolderWatcher::folderChanged);
    // A folder is looked at again once watched, so an entry made while the
    // watch was on its way is not missed.
    connect(m_watcher, &CFolderWatchStarter::started, this, &CFolderWatcher::folderChanged);
    m_thread->setObjectName(QStringLiteral("Folder watcher"));
    m_thread->start();
}

CFolderWatcher::~CFolderWatcher()
{
    m_thread->quit();
    // A thread held by a folder that does not answer is left running, its
    // objects with it: the process ends it.
    if (m_thread->wait(kSettleMs))
        delete m_thread;
}

void CFolderWatcher::Watch(const QString& folder)
{
    if (folder.isEmpty())
        return;
    // The watcher drops a folder that is removed; one made again under its
    // name is watched anew.
    QMetaObject::invokeMethod(m_watcher, [watcher = m_watcher, folder] { watcher->Start(folder); });
}
