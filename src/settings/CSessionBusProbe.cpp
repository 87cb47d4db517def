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

// The session bus connection of the run, from the probe on. Kept for the
// whole run: the keyring's lookups use it (GLib hands it to every
// g_bus_get), so they reach the bus even when the probe gave up on it and
// it answered later.
std::atomic<GDBusConnection*> g_bus = nullptr;

void keep(GDBusConnection* bus)
{
    // A session bus that goes away must not end the program.
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    GDBusConnection* none = nullptr;
    if (!g_bus.compare_exchange_strong(none, bus))
        g_object_unref(bus);
}

void keepStarted(GObject*, GAsyncResult* result, gpointer)
{
    if (GDBusConnection* bus = g_bus_get_finish(result, nullptr))
        keep(bus);
}

// Connects, authenticates and says hello, as every client of the bus
// does, on the connection the run's session bus is already being made on.
bool greet()
{
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (error)
        g_error_free(error);
    if (!bus)
        return false;
    keep(bus);
    return true;
}

} // namespace

bool CSessionBusProbe::Check()
{
    const QByteArray address = qgetenv(kBusVariable);
    if (address.isEmpty())
        return true;
    // The run's session bus connection is made here, on this thread, which
    // reads its address now, before any other thread runs; it greets the
    // bus on GLib's own worker thread.
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, keepStarted, nullptr);
    std::packaged_task<bool()> task(greet);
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

bool CSessionBusProbe::HasAnswered()
{
    return g_bus.load() != nullptr;
}
