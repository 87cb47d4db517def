#include "settings/CSessionBusProbe.h"

#include "settings/CKeyringLibrary.h"

#include <QByteArray>
#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

const char* const kBusVariable = "DBUS_SESSION_BUS_ADDRESS";
// Refuses every connection at once.
const char* const kRefusingBus = "unix:path=/nonexistent/velmora-silent-session-bus";

// The bus named at start, set by Check before any other thread asks.
QByteArray& namedAtStart()
{
    static QByteArray address;
    return address;
}
bool g_checked = false;
std::chrono::steady_clock::time_point g_checkedAt;
// The process's session bus, kept for the run from the start.
GDBusConnection* g_sessionBus = nullptr;
// Check's greeting: not answered yet, answered, refused.
enum class Greeting { Waiting, Answered, Refused };
std::atomic<Greeting> g_greeting = Greeting::Waiting;
std::atomic<bool> g_silent = false;

// The greeting's end, on the thread that runs the default main context:
// Check's own, or later the GUI thread's event loop. The bus is kept for
// the run: GLib lets its session bus go with its last user, and would
// then bind the next one to what the environment names by then.
void greeted(GObject* /*source*/, GAsyncResult* result, gpointer /*data*/)
{
    GError* error = nullptr;
    g_sessionBus = CKeyringLibrary::Get()->busGetFinish(result, &error);
    if (error)
        g_error_free(error);
    // A session bus that goes away must not end the program.
    if (g_sessionBus)
        CKeyringLibrary::Get()->setExitOnClose(g_sessionBus, FALSE);
    g_greeting = g_sessionBus ? Greeting::Answered : Greeting::Refused;
}

gboolean expire(gpointer expired)
{
    *static_cast<bool*>(expired) = true;
    return G_SOURCE_REMOVE;
}

} // namespace

bool CSessionBusProbe::Check()
{
    const QByteArray address = qgetenv(kBusVariable);
    namedAtStart() = address;
    g_checked = true;
    g_checkedAt = std::chrono::steady_clock::now();
    // Without the keyring library there is no keyring to ask on the bus.
    const CKeyringLibrary* keyring = address.isEmpty() ? nullptr : CKeyringLibrary::Get();
    if (!keyring)
        return true;
    // GLib binds the process's session bus to the address named now and
    // greets it on a thread of its own: the keyring is asked on that bus
    // later, also when the environment names another one by then.
    keyring->busGet(G_BUS_TYPE_SESSION, nullptr, greeted, nullptr);
    bool expired = false;
    const guint timer = g_timeout_add(kWaitMs, expire, &expired);
    while (g_greeting == Greeting::Waiting && !expired)
        g_main_context_iteration(nullptr, TRUE);
    if (!expired)
        g_source_remove(timer);
    if (g_greeting != Greeting::Waiting)
        return true;
    g_silent = true;
    qputenv(kBusVariable, kRefusingBus);
    return false;
}

bool CSessionBusProbe::WasSilent()
{
    return g_silent && g_greeting != Greeting::Answered;
}

bool CSessionBusProbe::AnsweredLate(int waitMs, const std::function<bool()>& cancelled)
{
    if (!g_silent)
        return true;
    const auto deadline = g_checkedAt + std::chrono::milliseconds(waitMs);
    while (g_greeting == Greeting::Waiting && std::chrono::steady_clock::now() < deadline
           && !(cancelled && cancelled()))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return g_greeting == Greeting::Answered;
}

QByteArray CSessionBusProbe::KeyringBusAddress()
{
    return g_checked ? namedAtStart() : qgetenv(kBusVariable);
}
