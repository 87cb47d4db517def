#include "platform/CSleepWatcher.h"

#include <QDBusConnection>

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");

} // namespace

CSleepWatcher::CSleepWatcher(QObject* parent)
    : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (bus.isConnected()) {
        m_connected = bus.connect(kService, kPath, kManager, QStringLiteral("PrepareForSleep"), this,
                                  SLOT(OnPrepareForSleep(bool)));
    }
}

void CSleepWatcher::OnPrepareForSleep(bool start)
{
    if (start)
        emit aboutToSleep();
}
