/*
 * Turns logind's PrepareForSleep into aboutToSleep(). Instance() makes the watcher and hands
 * Listen() to CSystemBus, which runs it on another thread once the bus has answered.
 */
#include "platform/CSleepWatcher.h"

#include "platform/CSystemBus.h"

#include <QDBusConnection>

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");

} // namespace

CSleepWatcher* CSleepWatcher::Instance()
{
    // Kept for the run: the bus's thread may still be making it listen.
    static CSleepWatcher* const watcher = [] {
        auto* made = new CSleepWatcher;
        CSystemBus::WhenAnswered([made] { made->Listen(); });
        return made;
    }();
    return watcher;
}

void CSleepWatcher::Listen()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (bus.isConnected())
        bus.connect(kService, kPath, kManager, QStringLiteral("PrepareForSleep"), this, SLOT(OnPrepareForSleep(bool)));
}

void CSleepWatcher::OnPrepareForSleep(bool start)
{
    // logind sends true before the suspend and false after the resume; only the first is passed
    // on.
    if (start)
        emit aboutToSleep();
}
