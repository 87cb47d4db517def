/*
 * Plays the portal's side of a file choice, so that a client can be tested against the ways one
 * may go. OpenFile and SaveFile both lead to Take, which records the call, puts the request object
 * on the bus and then does what the constructor's Behaviour says. The outcome does not come with
 * the method's reply: Answer sends it as a separate Response signal from the request's path.
 * ready() tells whether the object and the service name were both registered, and the public
 * fields hold what the latest call brought.
 */
#pragma once

// A file chooser portal on a test's private bus, answering as it is told.

#include "platform/PortalChooserFormat.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>

// The second name holds the byte E9, which is not UTF-8 on its own, so a client that decodes these
// as plain text loses it.
inline const QStringList kChosenUris{QStringLiteral("file:///srv/scans/a%20b.pdf"),
                                     QStringLiteral("file:///srv/scans/caf%E9.jpg")};

// The request object the fake portal makes: records a Close.
class FakeRequest : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")
public:
    bool closed = false;
public slots:
    void Close() { closed = true; }
};

// A file chooser portal on a private bus, answering as it is told; it
// records what it was asked.
class FakePortal : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")
    Q_PROPERTY(uint version READ version)
public:
    enum class Behaviour {
        Choose, // replies, then answers with kChosenUris
        AnswerBeforeReply, // answers, then replies
        Cancel, // the user cancels
        Fail, // the chooser cannot be shown
        ErrorReply, // the call is refused
        NeverReply, // takes the call and says nothing
        Vanish, // replies, then leaves the bus
        StayOpen, // replies; the user has not answered yet
    };

    // The connection has a fixed name within the process, so two of these alive at once would
    // share one connection.
    FakePortal(const QByteArray& address, Behaviour behaviour, uint version)
        : m_bus(QDBusConnection::connectToBus(QString::fromLatin1(address), QStringLiteral("fake-portal")))
        , m_behaviour(behaviour)
        , m_version(version)
    {
        PortalChooserFormat::RegisterTypes();
        // The object goes on the bus before the name is taken: whoever sees the service finds the
        // object there too.
        m_ready = m_bus.registerObject(PortalChooserFormat::kPath, this,
                                       QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties)
                  && m_bus.registerService(PortalChooserFormat::kService);
        m_bus.connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"), this,
                      SLOT(ownerChanged(QString, QString, QString)));
    }
    ~FakePortal() override
    {
        m_bus.unregisterService(PortalChooserFormat::kService);
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
    }

    bool ready() const { return m_ready; }
    uint version() const { return m_version; }

    int calls = 0;
    QString method, parent, title;
    QVariantMap options;
    QString sender; // the asking connection
    bool senderLeft = false;
    FakeRequest request;

public slots:
    QDBusObjectPath OpenFile(const QString& parentWindow, const QString& title, const QVariantMap& options)
    {
        return Take(QStringLiteral("OpenFile"), parentWindow, title, options);
    }
    QDBusObjectPath SaveFile(const QString& parentWindow, const QString& title, const QVariantMap& options)
    {
        return Take(QStringLiteral("SaveFile"), parentWindow, title, options);
    }
    void ownerChanged(const QString& name, const QString& /*oldOwner*/, const QString& newOwner)
    {
        // An empty new owner means that the name has left the bus. sender is empty until the first
        // call, so nothing counts as leaving before that.
        if (!sender.isEmpty() && name == sender && newOwner.isEmpty())
            senderLeft = true;
    }

private:
    QDBusObjectPath Take(const QString& called, const QString& parentWindow, const QString& titleText,
                         const QVariantMap& optionsGiven)
    {
        ++calls;
        method = called;
        parent = parentWindow;
        title = titleText;
        options = optionsGiven;
        sender = message().service();
        // The path follows from the caller's bus name and its token, so a caller can work it out
        // and listen there before the reply comes. AnswerBeforeReply depends on that.
        const QString handle =
            PortalChooserFormat::RequestPath(sender, optionsGiven.value(QStringLiteral("handle_token")).toString());
        // One request object serves every call, so closed stays true once a request has been
        // closed.
        m_bus.registerObject(handle, &request, QDBusConnection::ExportAllSlots);
        // Keeps Qt from sending the returned value as the reply: each case below sends its own, or
        // none.
        setDelayedReply(true);
        const QDBusMessage reply = message().createReply(QVariant::fromValue(QDBusObjectPath(handle)));
        switch (m_behaviour) {
        case Behaviour::ErrorReply:
            m_bus.send(message().createErrorReply(QDBusError::AccessDenied, QStringLiteral("Not here")));
            break;
        case Behaviour::NeverReply: m_held = message(); break;
        case Behaviour::AnswerBeforeReply:
            Answer(handle, 0);
            m_bus.send(reply);
            break;
        // StayOpen matches no branch and ends with the reply. Vanish gives up the name from the
        // event loop, after this call has returned.
        default:
            m_bus.send(reply);
            if (m_behaviour == Behaviour::Choose)
                Answer(handle, 0);
            else if (m_behaviour == Behaviour::Cancel)
                Answer(handle, 1);
            else if (m_behaviour == Behaviour::Fail)
                Answer(handle, 2);
            else if (m_behaviour == Behaviour::Vanish)
                QMetaObject::invokeMethod(
                    this, [this] { m_bus.unregisterService(PortalChooserFormat::kService); }, Qt::QueuedConnection);
        }
        return {};
    }
    void Answer(const QString& handle, uint response)
    {
        QDBusMessage signal =
            QDBusMessage::createSignal(handle, PortalChooserFormat::kRequestInterface, QStringLiteral("Response"));
        QVariantMap results;
        // Only response 0 carries the chosen files; 1 and 2 go out with an empty map.
        if (response == 0)
            results.insert(QStringLiteral("uris"), kChosenUris);
        signal << response << results;
        m_bus.send(signal);
    }

    QDBusConnection m_bus;
    Behaviour m_behaviour;
    uint m_version;
    bool m_ready = false;
    QDBusMessage m_held;
};
