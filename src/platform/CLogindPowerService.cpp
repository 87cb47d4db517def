/*
 * Asks logind over D-Bus to power off, returning false with a reason when the bus is silent,
 * unconnected or replies with an error.
 */
#include "platform/CLogindPowerService.h"

#include "platform/CSystemBus.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");

bool refuse(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

bool CLogindPowerService::PowerOff(QString* error)
{
    // Comes before systemBus(), which connects on first use and takes no timeout.
    if (!CSystemBus::Answered(CSystemBus::kWaitMs))
        return refuse(error, QStringLiteral("The system bus did not answer."));
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return refuse(error, bus.lastError().message());
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kManager, QStringLiteral("PowerOff"));
    // The interactive flag: authorisation may be asked of the user.
    call << true;
    // Past the wait the request stands with logind; only the answer is not waited for.
    const QDBusMessage reply = bus.call(call, QDBus::Block, CSystemBus::kWaitMs);
    // A timeout arrives as an error message too, so false does not prove the machine stays on.
    if (reply.type() == QDBusMessage::ErrorMessage)
        return refuse(error, reply.errorMessage());
    return true;
}
