#include "browser/CFolderWatcher.h"

#include <QFileSystemWatcher>

CFolderWatcher::CFolderWatcher(QObject* parent)
    : QObject(parent)
    , m_watcher(new QFileSystemWatcher)
{
    m_watcher->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_watcher, &QObject::deleteLater);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &CFolderWatcher::folderChanged);
    m_thread.setObjectName(QStringLiteral("Folder watcher"));
    m_thread.start();
}

CFolderWatcher::~CFolderWatcher()
{
    m_thread.quit();
    m_thread.wait();
}

void CFolderWatcher::Watch(const QString& folder)
{
    if (folder.isEmpty())
        return;
    // The watcher drops a folder that is removed; one made again under its
    // name is watched anew.
    QMetaObject::invokeMethod(m_watcher, [watcher = m_watcher, folder] {
        if (!watcher->directories().contains(folder))
            watcher->addPath(folder);
    });
}
