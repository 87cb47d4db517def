#include "settings/CKeyringService.h"

#include "settings/CKeyringLibrary.h"
#include "settings/CSessionBusProbe.h"

#include <QMap>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using State = IKeyService::KeyState;
using KeyAnswer = IKeyService::KeyAnswer;
using Waits = IKeyService::Waits;
using Clock = std::chrono::steady_clock;

const char* const kSecretLabel = "Velmora PDF Manager settings key";
const char* const kPurposeValue = "settings-passwords";
const char* const kSecretsService = "org.freedesktop.secrets";
// A bus call of the keyring thread; the caller never waits this long.
constexpr int kBusCallMs = 5000;

const SecretSchema* keySchema()
{
    static const SecretSchema schema = {
        "com.dornwick.VelmoraPDFManager.SettingsKey",
        SECRET_SCHEMA_NONE,
        {{"purpose", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return &schema;
}

// One question to the keyring, answered on a thread of its own; callers
// wait for the answer up to a deadline.
class ServiceQuestion
{
public:
    void Answer(const KeyAnswer& answer)
    {
        const std::lock_guard lock(m_mutex);
        m_answer = answer;
        m_done = true;
        m_answered.notify_all();
    }
    // The answer; TimedOut when none came by `deadline`, Cancelled when
    // `cancelled` (asked every 50 ms, when given) said so first.
    KeyAnswer WaitUntil(Clock::time_point deadline, const std::function<bool()>& cancelled)
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            const Clock::time_point step =
                cancelled ? std::min(deadline, Clock::now() + std::chrono::milliseconds(50)) : deadline;
            if (m_answered.wait_until(lock, step, [this] { return m_done; }) || Clock::now() >= deadline)
                break;
            lock.unlock();
            const bool stop = cancelled();
            lock.lock();
            if (stop && !m_done)
                return {State::Cancelled, {}};
        }
        return m_done ? m_answer : KeyAnswer{State::TimedOut, {}};
    }
    Clock::time_point Asked() const { return m_asked; }
    // Whether it was answered without a key.
    bool AnsweredWithoutKey()
    {
        const std::lock_guard lock(m_mutex);
        return m_done && m_answer.state != State::Found;
    }

private:
    const Clock::time_point m_asked = Clock::now();
    std::mutex m_mutex;
    std::condition_variable m_answered;
    bool m_done = false;
    KeyAnswer m_answer;
};

// The keyring's calls, once openService or askStore found them loaded.
const CKeyringLibrary& api()
{
    const CKeyringLibrary* loaded = CKeyringLibrary::Get();
    Q_ASSERT(loaded);
    return *loaded;
}

void clearError(GError*& error)
{
    if (error)
        g_error_free(error);
    error = nullptr;
}

// Whether the Secret Service runs on the bus or would be started for us.
bool serviceKnown(GDBusConnection* bus, GCancellable* cancel)
{
    GError* error = nullptr;
    GVariant* owned = api().callSync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                     "NameHasOwner", g_variant_new("(s)", kSecretsService), G_VARIANT_TYPE("(b)"),
                                     G_DBUS_CALL_FLAGS_NONE, kBusCallMs, cancel, &error);
    clearError(error);
    if (owned) {
        gboolean has = FALSE;
        g_variant_get(owned, "(b)", &has);
        g_variant_unref(owned);
        if (has)
            return true;
    }
    GVariant* names = api().callSync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                     "ListActivatableNames", nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE,
                                     kBusCallMs, cancel, &error);
    clearError(error);
    if (!names)
        return false;
    bool known = false;
    GVariantIter* iter = nullptr;
    const gchar* name = nullptr;
    g_variant_get(names, "(as)", &iter);
    while (!known && g_variant_iter_loop(iter, "&s", &name))
        known = g_strcmp0(name, kSecretsService) == 0;
    g_variant_iter_free(iter);
    g_variant_unref(names);
    return known;
}

// The service, or null with the reason there is none. Opening a session
// asks the user nothing. The bus is the process's session bus, bound at
// the start to the one named then (see CSessionBusProbe).
SecretService* openService(GCancellable* cancel, State& state)
{
    if (!CKeyringLibrary::Get()) {
        state = State::NoService;
        return nullptr;
    }
    GError* error = nullptr;
    GDBusConnection* bus = api().busGetSync(G_BUS_TYPE_SESSION, cancel, &error);
    clearError(error);
    if (!bus) {
        state = State::NoService;
        return nullptr;
    }
    // A session bus that goes away must not end the program.
    api().setExitOnClose(bus, FALSE);
    const bool known = serviceKnown(bus, cancel);
    api().objectUnref(bus);
    if (!known) {
        state = State::NoService;
        return nullptr;
    }
    SecretService* service = api().serviceGetSync(SECRET_SERVICE_OPEN_SESSION, cancel, &error);
    const bool timedOut = error && g_error_matches(error, api().ioErrorQuark(), G_IO_ERROR_TIMED_OUT);
    clearError(error);
    state = service ? State::Found : (timedOut ? State::Silent : State::NoService);
    return service;
}

// Whether a keyring or an item is locked, as it told when it was opened:
// NoKey when not, Silent when it has not told (its answer did not come in
// time), which the keyring library's own check would take as locked.
State lockState(gpointer object)
{
    GVariant* locked = api().proxyGetCachedProperty(static_cast<GDBusProxy*>(object), "Locked");
    if (!locked)
        return State::Silent;
    const bool isLocked = g_variant_get_boolean(locked) != FALSE;
    g_variant_unref(locked);
    return isLocked ? State::Locked : State::NoKey;
}

// The default keyring, or null with the reason it cannot take a key: it
// is never made or unlocked here, which would ask the user.
SecretCollection* openDefaultKeyring(SecretService* service, GCancellable* cancel, State& state)
{
    GError* error = nullptr;
    SecretCollection* keyring =
        api().collectionForAliasSync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, cancel, &error);
    // A call that failed or came too late says nothing about the keyring.
    const bool failed = error != nullptr;
    clearError(error);
    if (!keyring) {
        state = failed ? State::Silent : State::NoPlace;
        return nullptr;
    }
    state = lockState(keyring);
    if (state == State::NoKey)
        return keyring;
    api().objectUnref(keyring);
    return nullptr;
}

QByteArray keyOf(SecretValue* value)
{
    if (!value)
        return {};
    gsize length = 0;
    const gchar* text = api().valueGet(value, &length);
    const QByteArray key = QByteArray::fromBase64(QByteArray(text, qsizetype(length)));
    return key.size() == IKeyService::kKeySize ? key : QByteArray();
}

// The keyring thread's lookup: only unlocked items are read, so no
// unlock prompt is ever raised.
KeyAnswer lookUpKey()
{
    KeyAnswer answer;
    SecretService* service = openService(nullptr, answer.state);
    if (!service)
        return answer;
    GHashTable* attributes = api().attributesBuild(keySchema(), "purpose", kPurposeValue, nullptr);
    GError* error = nullptr;
    GList* items =
        api().serviceSearchSync(service, keySchema(), attributes,
                                SecretSearchFlags(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS), nullptr, &error);
    g_hash_table_unref(attributes);
    const bool failed = error != nullptr;
    clearError(error);
    bool locked = false;
    bool unread = false;
    for (GList* entry = items; entry; entry = entry->next) {
        auto* item = static_cast<SecretItem*>(entry->data);
        const State itemState = lockState(item);
        locked = locked || itemState == State::Locked;
        unread = unread || itemState == State::Silent;
        if (itemState != State::NoKey)
            continue;
        SecretValue* value = api().itemGetSecret(item);
        unread = unread || !value;
        if (answer.key.isEmpty())
            answer.key = keyOf(value);
        if (value)
            api().valueUnref(value);
    }
    g_list_free_full(items, api().objectUnref);
    if (!answer.key.isEmpty()) {
        answer.state = State::Found;
    } else if (failed || unread) {
        // A key of ours whose secret did not come is no missing key: a new
        // one stored over it would lose the passwords kept under it.
        answer.state = State::Silent;
    } else if (locked) {
        answer.state = State::Locked;
    } else if (SecretCollection* keyring = openDefaultKeyring(service, nullptr, answer.state)) {
        api().objectUnref(keyring);
    }
    api().objectUnref(service);
    return answer;
}

// The keyring thread's store, into the default keyring only when it is
// there and unlocked.
KeyAnswer storeKey(const QByteArray& key, GCancellable* cancel)
{
    KeyAnswer answer;
    SecretService* service = openService(cancel, answer.state);
    if (!service)
        return answer;
    SecretCollection* keyring = openDefaultKeyring(service, cancel, answer.state);
    if (keyring) {
        const QByteArray text = key.toBase64();
        SecretValue* value = api().valueNew(text.constData(), text.size(), "text/plain");
        GHashTable* attributes = api().attributesBuild(keySchema(), "purpose", kPurposeValue, nullptr);
        GError* error = nullptr;
        SecretItem* item = api().itemCreateSync(keyring, keySchema(), attributes, kSecretLabel, value,
                                                SECRET_ITEM_CREATE_REPLACE, cancel, &error);
        clearError(error);
        g_hash_table_unref(attributes);
        api().valueUnref(value);
        if (item && api().itemLoadSecretSync(item, cancel, &error)) {
            SecretValue* kept = api().itemGetSecret(item);
            if (keyOf(kept) == key) {
                answer.state = State::Found;
                answer.key = key;
            }
            if (kept)
                api().valueUnref(kept);
        }
        clearError(error);
        if (item)
            api().objectUnref(item);
        api().objectUnref(keyring);
    }
    api().objectUnref(service);
    return answer;
}

// The run's lookups, one per session bus (tests start buses of their own).
std::mutex& lookupsMutex()
{
    static std::mutex mutex;
    return mutex;
}

QMap<QByteArray, std::shared_ptr<ServiceQuestion>>& lookups()
{
    static QMap<QByteArray, std::shared_ptr<ServiceQuestion>> asked;
    return asked;
}

QByteArray busAddress()
{
    return CSessionBusProbe::KeyringBusAddress();
}

// The run's question for the bus at `address`, asked now when there is
// none. `askAgain`: a question answered without a key is asked once more.
// The keyring may have been started or unlocked since (a program started
// with the session can ask before the login has unlocked it), or a loaded
// machine may have slowed it past a bus call's bound.
std::shared_ptr<ServiceQuestion> lookupFor(const QByteArray& address, bool askAgain)
{
    const std::lock_guard lock(lookupsMutex());
    std::shared_ptr<ServiceQuestion>& slot = lookups()[address];
    if (!slot || (askAgain && slot->AnsweredWithoutKey())) {
        slot = std::make_shared<ServiceQuestion>();
        // Never joined: a bus that does not answer keeps it waiting,
        // not the program, which may end meanwhile.
        std::thread([question = slot] { question->Answer(lookUpKey()); }).detach();
    }
    return slot;
}

KeyAnswer askLookup(Waits waits, const std::function<bool()>& cancelled)
{
    // A bus too slow to greet back at the start may have been only slow: a
    // job waits for it, within the long wait counted from the start.
    if (waits == Waits::AsLongAsNeeded ? !CSessionBusProbe::AnsweredLate(CKeyringService::kLongWaitMs, cancelled)
                                       : CSessionBusProbe::WasSilent())
        return {cancelled && cancelled() ? State::Cancelled : State::Silent, {}};
    const QByteArray address = busAddress();
    if (address.isEmpty())
        return {State::NoService, {}};
    if (waits == Waits::Briefly) {
        const std::shared_ptr<ServiceQuestion> question = lookupFor(address, false);
        return question->WaitUntil(question->Asked() + std::chrono::milliseconds(CKeyringService::kBriefLookupWaitMs),
                                   {});
    }
    return lookupFor(address, true)
        ->WaitUntil(Clock::now() + std::chrono::milliseconds(CKeyringService::kLongWaitMs), cancelled);
}

// The store's answer, once it is in: later lookups in this run take it.
void keepStored(const QByteArray& address, const KeyAnswer& answer)
{
    const std::lock_guard lock(lookupsMutex());
    std::shared_ptr<ServiceQuestion>& slot = lookups()[address];
    if (!slot)
        slot = std::make_shared<ServiceQuestion>();
    slot->Answer(answer);
}

State askStore(const QByteArray& key, Waits waits, const std::function<bool()>& cancelled)
{
    const QByteArray address = busAddress();
    if (address.isEmpty() || !CKeyringLibrary::Get())
        return State::NoService;
    if (CSessionBusProbe::WasSilent())
        return State::Silent;
    auto question = std::make_shared<ServiceQuestion>();
    GCancellable* cancel = api().cancellableNew();
    api().objectRef(cancel);
    std::thread([question, key, cancel] {
        question->Answer(storeKey(key, cancel));
        api().objectUnref(cancel);
    }).detach();
    const int waitMs = waits == Waits::Briefly ? CKeyringService::kBriefStoreWaitMs : CKeyringService::kLongWaitMs;
    const KeyAnswer answer = question->WaitUntil(Clock::now() + std::chrono::milliseconds(waitMs),
                                                 waits == Waits::Briefly ? std::function<bool()>() : cancelled);
    if (answer.state != State::Found)
        api().cancellableCancel(cancel); // too late: the caller keeps the key elsewhere
    api().objectUnref(cancel);
    if (answer.state == State::Found)
        keepStored(address, answer);
    return answer.state;
}

} // namespace

std::shared_ptr<IKeyService> CKeyringService::Shared()
{
    static const std::shared_ptr<IKeyService> service = std::make_shared<CKeyringService>();
    return service;
}

IKeyService::KeyAnswer CKeyringService::FindKey(Waits waits, const std::function<bool()>& cancelled)
{
    return askLookup(waits, cancelled);
}

IKeyService::KeyState CKeyringService::StoreKey(const QByteArray& key, Waits waits,
                                                const std::function<bool()>& cancelled)
{
    return askStore(key, waits, cancelled);
}

void CKeyringService::AskAhead()
{
    if (!busAddress().isEmpty() && !CSessionBusProbe::WasSilent())
        lookupFor(busAddress(), false);
}
