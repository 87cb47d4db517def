/*
 * Puts one file question to the desktop's portal on a detached thread and brings the outcome back
 * to the caller's thread. Start launches exchangeOnItsThread, which greets the bus, opens a
 * connection of its own and lets PortalExchange run a local event loop until End. Both sides share
 * a PortalExchangeState under its mutex: the abandoned flag travels to the request's thread, and
 * queued calls to Take and Finish travel back. PortalExchange::End and CPortalFileChooser::Finish
 * each let only the first outcome through, so replies, timeouts and signals may come in any order.
 */
#include "platform/CPortalFileChooser.h"

#include "platform/CBusGreeting.h"
#include "platform/CPortalFileChooser_p.h"

#include <QCoreApplication>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QEventLoop>
#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

// How often the request's thread looks whether the chooser gave up, or
// the bus went: a quit takes effect well within a second.
constexpr int kLookMs = 100;
// How long the end of the run lets a request's thread leave the bus.
constexpr auto kEndWait = std::chrono::milliseconds(1000);

// The requests' threads past the greeting, which use the bus layer: the
// end of the run lets them leave the bus first. Kept past the end of the
// run, as a thread held by a silent bus may still use it.
struct Running {
    std::mutex mutex;
    std::condition_variable ended;
    int count = 0;
    std::set<QByteArray> greeting; // buses whose greeting has not ended
};

Running& running()
{
    static Running* const shared = new Running;
    return *shared;
}

// Runs as the application object goes down, and returns as soon as the count is zero or after a
// second at the latest. Threads still greeting are not counted, so a silent bus does not hold up
// the end.
void letThreadsEnd()
{
    std::unique_lock lock(running().mutex);
    running().ended.wait_for(lock, kEndWait, [] { return running().count == 0; });
}

// A bus still greeted by an earlier request does not answer: it is not
// greeted a second time, so a silent bus holds one thread, not one per ask.
bool greet(const QByteArray& address)
{
    {
        const std::lock_guard lock(running().mutex);
        if (!running().greeting.insert(address).second)
            return false;
    }
    const bool answered = CBusGreeting::Greet(address) == CBusGreeting::Answer::Answered;
    const std::lock_guard lock(running().mutex);
    running().greeting.erase(address);
    return answered;
}

// Process 4711 gets "4711_1", then "4711_2". Connection names and request tokens draw on the same
// counter, which is atomic because several requests' threads may use it at once.
QString uniqueSuffix()
{
    static std::atomic<int> counter = 0;
    return QStringLiteral("%1_%2").arg(::getpid()).arg(++counter);
}

void exchangeOnItsThread(const std::shared_ptr<PortalExchangeState>& state, const QByteArray& address,
                         const PortalChooserFormat::Request& request)
{
    const bool answered = greet(address);
    state->SetGreeting(answered ? PortalExchangeState::Greeting::Answered : PortalExchangeState::Greeting::Refused);
    if (!answered) {
        state->PostFinished(CPortalFileChooser::Outcome::NoPortal);
        return;
    }
    {
        const std::lock_guard lock(running().mutex);
        ++running().count;
    }
    const QString name = QStringLiteral("velmora-portal-") + uniqueSuffix();
    {
        // The block ends the exchange and this handle before the name is given up below; a copy
        // still alive would keep the connection open.
        const QDBusConnection bus = QDBusConnection::connectToBus(QString::fromUtf8(address), name);
        if (bus.isConnected() && !state->Abandoned())
            PortalExchange(bus, state, request).Run();
        else
            state->PostFinished(CPortalFileChooser::Outcome::NoPortal);
    }
    QDBusConnection::disconnectFromBus(name);
    {
        const std::lock_guard lock(running().mutex);
        --running().count;
    }
    running().ended.notify_all();
}

} // namespace

// ---------------------------------------------------------------------------
// The shared state

bool PortalExchangeState::Abandoned()
{
    const std::lock_guard lock(mutex);
    return abandoned;
}

void PortalExchangeState::SetGreeting(Greeting value)
{
    {
        const std::lock_guard lock(mutex);
        greeting = value;
    }
    greeted.notify_all();
}

void PortalExchangeState::PostTaken()
{
    Post([](CPortalFileChooser& target) { target.Take(); });
}

void PortalExchangeState::PostFinished(CPortalFileChooser::Outcome outcome, const QStringList& paths)
{
    Post([outcome, paths](CPortalFileChooser& target) { target.Finish(outcome, paths); });
}

// Holds the mutex through the posting: the chooser's destructor needs it too, so the chooser
// cannot go between the null check and invokeMethod.
void PortalExchangeState::Post(std::function<void(CPortalFileChooser&)> report)
{
    const std::lock_guard lock(mutex);
    if (!chooser)
        return;
    CPortalFileChooser* const target = chooser;
    // A queued call to an object that has gone is dropped with it.
    QMetaObject::invokeMethod(
        target, [target, report = std::move(report)] { report(*target); }, Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------
// The exchange, on the request's thread

PortalExchange::PortalExchange(const QDBusConnection& bus, std::shared_ptr<PortalExchangeState> state,
                               PortalChooserFormat::Request request)
    : m_bus(bus)
    , m_state(std::move(state))
    , m_request(std::move(request))
    , m_token(QStringLiteral("velmora_") + uniqueSuffix())
{
}

void PortalExchange::Run()
{
    QEventLoop loop;
    m_loop = &loop;
    QTimer look;
    connect(&look, &QTimer::timeout, this, &PortalExchange::Look);
    look.start(kLookMs);
    AskVersion();
    // An outcome already reached would have quit a loop that was not running yet, and exec would
    // then wait with nothing left to end it.
    if (!m_ended)
        loop.exec();
    m_loop = nullptr;
}

void PortalExchange::AskVersion()
{
    QDBusMessage get =
        QDBusMessage::createMethodCall(PortalChooserFormat::kService, PortalChooserFormat::kPath,
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << PortalChooserFormat::kInterface << QStringLiteral("version");
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(get), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *call;
        // A version that is no number reads as 0, and so falls short of any needed version above
        // that.
        if (reply.isError() || reply.value().variant().toUInt() < PortalChooserFormat::VersionNeeded(m_request)) {
            End(CPortalFileChooser::Outcome::NoPortal);
            return;
        }
        Call();
    });
}

void PortalExchange::Call()
{
    // Listened to before the call: the portal may answer before its reply arrives.
    Subscribe(PortalChooserFormat::RequestPath(m_bus.baseService(), m_token));
    m_bus.connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                  QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"),
                  {PortalChooserFormat::kService}, QString(), this, SLOT(ownerChanged(QString, QString, QString)));
    QDBusMessage call =
        QDBusMessage::createMethodCall(PortalChooserFormat::kService, PortalChooserFormat::kPath,
                                       PortalChooserFormat::kInterface, PortalChooserFormat::Method(m_request));
    call.setArguments(PortalChooserFormat::Arguments(m_request, m_token));
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* pending) {
        pending->deleteLater();
        Taken(pending->reply());
    });
}

void PortalExchange::Subscribe(const QString& path)
{
    m_bus.connect(QString(), path, PortalChooserFormat::kRequestInterface, QStringLiteral("Response"), this,
                  SLOT(response(uint, QVariantMap)));
    m_subscribed = path;
}

void PortalExchange::Taken(const QDBusMessage& reply)
{
    // The Response may overtake this reply and end the exchange; then Taken is not reported after
    // Finished.
    if (m_ended)
        return;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        End(CPortalFileChooser::Outcome::NoPortal);
        return;
    }
    m_handle = reply.arguments().constFirst().value<QDBusObjectPath>().path();
    // The portal may name another object than the one worked out from the token; its Response is
    // then listened to as well.
    if (!m_handle.isEmpty() && m_handle != m_subscribed)
        Subscribe(m_handle);
    m_state->PostTaken();
    // The chooser may have given up while the call was under way; with m_handle now known, the
    // dialog can be closed without waiting for the timer.
    Look();
}

void PortalExchange::Look()
{
    if (m_ended)
        return;
    if (m_state->Abandoned()) {
        // Whatever sets abandoned also finishes or destroys the chooser, so the Cancelled posted
        // here ends the loop but is not passed on to the caller.
        Close();
        End(CPortalFileChooser::Outcome::Cancelled);
    } else if (!m_bus.isConnected()) {
        End(CPortalFileChooser::Outcome::NoPortal);
    }
}

void PortalExchange::response(uint response, const QVariantMap& results)
{
    if (m_ended)
        return;
    const PortalChooserFormat::Answer answer = PortalChooserFormat::AnswerOf(response, results);
    switch (answer.kind) {
    case PortalChooserFormat::Answer::Kind::Chosen: End(CPortalFileChooser::Outcome::Chosen, answer.paths); break;
    case PortalChooserFormat::Answer::Kind::Cancelled: End(CPortalFileChooser::Outcome::Cancelled); break;
    case PortalChooserFormat::Answer::Kind::Failed: End(CPortalFileChooser::Outcome::NoPortal); break;
    }
}

// A portal being started shows up as a change from no owner to a new one and is passed over; an
// empty new owner means it has left the bus.
void PortalExchange::ownerChanged(const QString& name, const QString& /*oldOwner*/, const QString& newOwner)
{
    if (name == PortalChooserFormat::kService && newOwner.isEmpty())
        End(CPortalFileChooser::Outcome::NoPortal);
}

void PortalExchange::Close()
{
    if (m_handle.isEmpty())
        return; // leaving the bus closes what the portal opens for us
    m_bus.send(QDBusMessage::createMethodCall(PortalChooserFormat::kService, m_handle,
                                              PortalChooserFormat::kRequestInterface, QStringLiteral("Close")));
}

void PortalExchange::End(CPortalFileChooser::Outcome outcome, const QStringList& paths)
{
    if (m_ended)
        return;
    m_ended = true;
    m_state->PostFinished(outcome, paths);
    if (m_loop)
        m_loop->quit();
}

// ---------------------------------------------------------------------------
// The chooser, on the caller's thread

QByteArray CPortalFileChooser::SessionBusAddress()
{
    const QByteArray named = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!named.isEmpty())
        return named;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    // With XDG_RUNTIME_DIR at "/run/user/1000" this gives "unix:path=/run/user/1000/bus". A
    // variable set but empty counts as not set.
    return runtime.isEmpty() ? QByteArray() : "unix:path=" + runtime + "/bus";
}

CPortalFileChooser::CPortalFileChooser(QObject* parent)
    : QObject(parent)
    , m_state(std::make_shared<PortalExchangeState>())
{
    m_state->chooser = this;
    m_bound.setSingleShot(true);
    // Not taken in time: a silent bus or portal. A dialog it opens late is closed.
    connect(&m_bound, &QTimer::timeout, this, [this] {
        // Raised first so the request's thread closes a late dialog; Finish then sets m_finished,
        // which drops whatever that thread still posts.
        Abandon();
        Finish(Outcome::NoPortal, {});
    });
}

// Both fields change under one lock: from then on Post finds no target, and the thread's next Look
// ends the exchange. The state itself lives until the thread lets go of its share.
CPortalFileChooser::~CPortalFileChooser()
{
    const std::lock_guard lock(m_state->mutex);
    m_state->chooser = nullptr;
    m_state->abandoned = true;
}

void CPortalFileChooser::Start(const QByteArray& busAddress, const PortalChooserFormat::Request& request)
{
    static const bool endWaitAdded = [] {
        qAddPostRoutine(letThreadsEnd);
        return true;
    }();
    Q_UNUSED(endWaitAdded);
    PortalChooserFormat::RegisterTypes();
    // The bound covers greeting, connecting, the version and the call together: all of it has 3000
    // ms, until Take stops the timer.
    m_bound.start(kTakeBoundMs);
    // The thread gets copies of its arguments, its share of the state among them, and so does not
    // need this object to live on.
    std::thread(exchangeOnItsThread, m_state, busAddress, request).detach();
}

// False means only that no refusal was seen: the bus answered, or the time ran out with the
// greeting still Waiting. The predicate is checked before waiting, so an earlier refusal returns
// at once.
bool CPortalFileChooser::RefusedWithin(int waitMs) const
{
    std::unique_lock lock(m_state->mutex);
    m_state->greeted.wait_for(lock, std::chrono::milliseconds(waitMs),
                              [this] { return m_state->greeting != PortalExchangeState::Greeting::Waiting; });
    return m_state->greeting == PortalExchangeState::Greeting::Refused;
}

void CPortalFileChooser::Cancel()
{
    m_bound.stop();
    // Makes Take and Finish ignore calls already queued, so nothing is emitted after this.
    m_finished = true;
    Abandon();
}

void CPortalFileChooser::Take()
{
    if (m_finished || m_taken)
        return;
    m_taken = true;
    m_bound.stop();
    emit Taken();
}

void CPortalFileChooser::Finish(Outcome outcome, const QStringList& paths)
{
    if (m_finished)
        return;
    m_finished = true;
    m_bound.stop();
    emit Finished(outcome, paths);
}

// Only raises a flag: the request's thread sees it at its next Look, up to about 100 ms later, and
// chooser stays set until the destructor.
void CPortalFileChooser::Abandon()
{
    const std::lock_guard lock(m_state->mutex);
    m_state->abandoned = true;
}
