#pragma once

#include "platform/CPortalFileChooser.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <condition_variable>
#include <functional>
#include <mutex>

class QEventLoop;

// What the chooser and its request's thread share.
struct PortalExchangeState {
    enum class Greeting { Waiting, Answered, Refused };

    std::mutex mutex;
    std::condition_variable greeted;
    Greeting greeting = Greeting::Waiting;
    bool abandoned = false; // the chooser no longer waits for an answer
    CPortalFileChooser* chooser = nullptr; // null once it has gone

    bool Abandoned();
    void SetGreeting(Greeting value);
    // Tell the chooser, on its thread, if it is still there then.
    void PostTaken();
    void PostFinished(CPortalFileChooser::Outcome outcome, const QStringList& paths = {});

private:
    void Post(std::function<void(CPortalFileChooser&)> report);
};

// The exchange with the portal on the request's own thread, which runs an
// event loop for it: the version asked, Response subscribed to before the
// call, the call, and the answer. Ends its loop when the portal has
// answered, failed or gone, or the chooser has given up.
class PortalExchange : public QObject
{
    Q_OBJECT
public:
    PortalExchange(const QDBusConnection& bus, std::shared_ptr<PortalExchangeState> state,
                   PortalChooserFormat::Request request);
    void Run();

public slots:
    void response(uint response, const QVariantMap& results);
    void ownerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

private:
    void AskVersion();
    void Call();
    void Subscribe(const QString& path);
    void Taken(const QDBusMessage& reply);
    void Look();
    void End(CPortalFileChooser::Outcome outcome, const QStringList& paths = {});
    void Close();

    QDBusConnection m_bus;
    std::shared_ptr<PortalExchangeState> m_state;
    PortalChooserFormat::Request m_request;
    QString m_token;
    QString m_subscribed; // the request object whose Response is listened to
    QString m_handle; // the request object the portal named
    QEventLoop* m_loop = nullptr;
    bool m_ended = false;
};
