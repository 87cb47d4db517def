/*
 * Lets a worker run code on the GUI thread; a caller already there is served directly, since a
 * blocking queued call would deadlock.
 */
#include "engine/base/CGuiThreadCall.h"

#include <QCoreApplication>
#include <QThread>

bool CallOnGuiThread(const std::function<void()>& call)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    if (QThread::currentThread() == app->thread())
        call();
    else
        QMetaObject::invokeMethod(app, call, Qt::BlockingQueuedConnection);
    return true;
}
