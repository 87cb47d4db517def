#include "CSessionBusProbe.h"

// GLib's headers name a member "signals", which Qt makes a keyword.
#undef signals
#include <gio/gio.h>
#define signals Q_SIGNALS

#include <QByteArray>
#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

const char* const kBusVariable = "DBUS_SESSION_BUS_ADDRESS";
// Refuses every connection at once.
const char* const kRefusingBus = "unix:path=/nonexistent/velmora-silent-session-bus";

std::atomic<bool> g_silent = false;

// Connects, authenticates and says hello, as every client of the bus does.
bool greet(const QByteArray& address)
{
    GError* error = nullptr;
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address.constData(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                             | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (error)
        g_error_free(error);
    if (!bus)
        return false;
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    return true;
}

} // namespace

bool CSessionBusProbe::Check()
{
    const QByteArray address = qgetenv(kBusVariable);
    if (address.isEmpty())
        return true;
    std::packaged_task<bool()> task([address] { return greet(address); });
    std::future<bool> greeted = task.get_future();
    // Never joined: a silent bus keeps it waiting, not the program.
    std::thread(std::move(task)).detach();
    if (greeted.wait_for(std::chrono::milliseconds(kWaitMs)) == std::future_status::ready)
        return true;
    g_silent = true;
    qputenv(kBusVariable, kRefusingBus);
    return false;
}

bool CSessionBusProbe::WasSilent()
{
    return g_silent;
}
