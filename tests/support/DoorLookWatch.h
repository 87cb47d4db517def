#pragma once

#include "platform/CBoundedPathQuery.h"

#include <QCoreApplication>
#include <QMutex>
#include <QStringList>
#include <QThread>

// Hears every look through the door (CBoundedPathQuery) while it lives, and
// keeps the paths of those the window's thread asked, which should be none.
class DoorLookWatch
{
public:
    DoorLookWatch()
    {
        CBoundedPathQuery::SetLookWatchForTesting([this](const QString& path) {
            const QMutexLocker lock(&m_mutex);
            if (QThread::currentThread() == qApp->thread())
                m_fromTheWindowsThread << path;
        });
    }
    ~DoorLookWatch() { CBoundedPathQuery::SetLookWatchForTesting(nullptr); }
    DoorLookWatch(const DoorLookWatch&) = delete;
    DoorLookWatch& operator=(const DoorLookWatch&) = delete;

    QStringList fromTheWindowsThread()
    {
        const QMutexLocker lock(&m_mutex);
        return m_fromTheWindowsThread;
    }

private:
    QMutex m_mutex;
    QStringList m_fromTheWindowsThread;
};
