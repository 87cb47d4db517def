#pragma once

// Desktop session services of a test's own, gone with the object: a
// session bus that never answers, and a private bus with a keyring daemon.
// Header-only: include it only in tests that link Qt's D-Bus module.

#include "EventWait.h"
#include "TempDir.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include <cstring>
#include <vector>

// A session bus that takes every connection and never says a word: a unix
// socket that listens and never answers. Its address is what a program is
// given as DBUS_SESSION_BUS_ADDRESS.
class SilentBus
{
public:
    SilentBus()
    {
        const QByteArray path = QFile::encodeName(m_dir.filePath(QStringLiteral("bus")));
        m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (m_listener < 0 || size_t(path.size()) >= sizeof(address.sun_path))
            return;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0
            && ::listen(m_listener, 64) == 0)
            m_address = "unix:path=" + path;
    }
    ~SilentBus()
    {
        for (const int connection : m_accepted)
            ::close(connection);
        if (m_listener >= 0)
            ::close(m_listener);
    }
    SilentBus(const SilentBus&) = delete;
    SilentBus& operator=(const SilentBus&) = delete;

    // Empty when the socket could not be made.
    QByteArray address() const { return m_address; }
    // How many connections came so far; they stay open, and silent.
    int connections()
    {
        for (;;) {
            const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (connection < 0)
                break;
            m_accepted.push_back(connection);
        }
        return int(m_accepted.size());
    }
    // Whether one of the connections it took has been closed by the other
    // end (which gives up on a bus that does not answer); what they were
    // sent is read and dropped.
    bool anyClosed()
    {
        connections();
        bool closed = false;
        for (const int connection : m_accepted) {
            char buffer[4096];
            ssize_t got = 0;
            while ((got = ::recv(connection, buffer, sizeof(buffer), 0)) > 0) { }
            closed = closed || got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        }
        return closed;
    }

private:
    TempDir m_dir;
    int m_listener = -1;
    QByteArray m_address;
    std::vector<int> m_accepted;
};

// A bus whose keyring answers slowly: a unix socket in front of another
// bus that holds every request to the Secret Service for `delayMs` before
// passing it on, as a keyring on a heavily loaded machine answers; the bus
// itself answers at once. Its address is what a program is given as
// DBUS_SESSION_BUS_ADDRESS. `firstGreetingDelayMs`: the first connection's
// first bytes (its greeting) are held that long too, as a bus on a loaded
// machine is slow to greet a program that has just started.
class SlowBus
{
public:
    SlowBus(const QByteArray& upstream, int delayMs, int firstGreetingDelayMs = 0)
        : m_delayMs(delayMs)
        , m_firstGreetingDelayMs(firstGreetingDelayMs)
    {
        const QByteArray prefix = "unix:path=";
        const QByteArray path = QFile::encodeName(m_dir.filePath(QStringLiteral("bus")));
        m_upstream = upstream.startsWith(prefix) ? upstream.mid(prefix.size()).split(',').first() : QByteArray();
        m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un address = socketAddress(path);
        if (m_upstream.isEmpty() || m_listener < 0 || address.sun_family != AF_UNIX
            || ::bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0
            || ::listen(m_listener, 64) != 0)
            return;
        m_address = prefix + path;
        m_acceptor = std::thread([this] { Accept(); });
    }
    ~SlowBus()
    {
        m_stop = true;
        if (m_acceptor.joinable())
            m_acceptor.join();
        for (std::thread& thread : m_relays)
            thread.join();
        if (m_listener >= 0)
            ::close(m_listener);
    }
    SlowBus(const SlowBus&) = delete;
    SlowBus& operator=(const SlowBus&) = delete;

    // Empty when the socket could not be made (or the upstream is no unix path).
    QByteArray address() const { return m_address; }

private:
    static sockaddr_un socketAddress(const QByteArray& path)
    {
        sockaddr_un address{};
        if (size_t(path.size()) >= sizeof(address.sun_path))
            return address;
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        return address;
    }
    void Accept()
    {
        while (!m_stop) {
            pollfd waiting{m_listener, POLLIN, 0};
            if (::poll(&waiting, 1, 100) <= 0)
                continue;
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const sockaddr_un address = socketAddress(m_upstream);
            if (server < 0 || ::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
                ::close(client);
                if (server >= 0)
                    ::close(server);
                continue;
            }
            const int greetingDelayMs = m_relays.empty() ? m_firstGreetingDelayMs : 0;
            m_relays.emplace_back([this, client, server, greetingDelayMs] { Relay(client, server, greetingDelayMs); });
        }
    }
    // Both ways on one thread; a request to the keyring is held.
    void Relay(int client, int server, int greetingDelayMs)
    {
        if (greetingDelayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(greetingDelayMs));
        pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        char buffer[65536];
        bool open = true;
        while (open && !m_stop) {
            if (::poll(ends, 2, 100) <= 0)
                continue;
            for (int i = 0; i < 2 && open; ++i) {
                if (!(ends[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const ssize_t got = ::read(ends[i].fd, buffer, sizeof(buffer));
                if (got <= 0) {
                    open = false;
                    break;
                }
                if (i == 0 && QByteArray::fromRawData(buffer, got).contains("org.freedesktop.secrets"))
                    std::this_thread::sleep_for(std::chrono::milliseconds(m_delayMs));
                for (ssize_t sent = 0; open && sent < got;) {
                    const ssize_t put = ::write(ends[1 - i].fd, buffer + sent, size_t(got - sent));
                    open = put > 0;
                    sent += put > 0 ? put : 0;
                }
            }
        }
        ::close(client);
        ::close(server);
    }

    TempDir m_dir;
    const int m_delayMs;
    const int m_firstGreetingDelayMs;
    QByteArray m_upstream;
    QByteArray m_address;
    int m_listener = -1;
    std::atomic<bool> m_stop = false;
    std::thread m_acceptor;
    std::vector<std::thread> m_relays; // only the acceptor adds to them
};

// A session bus of a test's own with nothing on it, gone with the object:
// a dbus-daemon that starts no service (unless `serviceDirs` says where
// their files lie) and its own process group, so what it starts goes
// with it.
class PrivateBus
{
public:
    explicit PrivateBus(QProcessEnvironment env = QProcessEnvironment::systemEnvironment(),
                        const QByteArray& serviceDirs = {})
    {
        const QString runtime = m_dir.makeDir(QStringLiteral("runtime"));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString config =
            m_dir.writeFile(QStringLiteral("bus.conf"),
                            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                            "<busconfig><type>session</type><listen>unix:dir="
                                + QFile::encodeName(runtime) + "</listen><auth>EXTERNAL</auth>" + serviceDirs
                                + "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                  "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        m_bus.setProcessEnvironment(env);
        m_bus.setChildProcessModifier([] { ::setpgid(0, 0); });
        m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config,
                                                    QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (m_bus.waitForStarted() && m_bus.waitForReadyRead(kEventWaitMs))
            m_address = m_bus.readLine().trimmed();
    }
    ~PrivateBus()
    {
        if (m_bus.processId() > 0)
            ::kill(-pid_t(m_bus.processId()), SIGTERM);
        if (!m_bus.waitForFinished(kEventWaitMs))
            m_bus.kill();
        m_bus.waitForFinished(kEventWaitMs);
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Empty when the daemon did not start.
    QByteArray address() const { return m_address; }

private:
    TempDir m_dir;
    QProcess m_bus;
    QByteArray m_address;
};

// A session bus with a Secret Service on it, each with folders of its own.
// UnlockedLogin: a login keyring, unlocked, is the default keyring.
// NoDefaultKeyring: none; making one would ask the user for a password.
class PrivateKeyring
{
public:
    enum class Kind { UnlockedLogin, NoDefaultKeyring };

    // `dataHome`, when given, holds the keyrings (one daemon after another
    // may use it); else a folder of the object's own.
    explicit PrivateKeyring(Kind kind, const QString& dataHome = QString())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString runtime = m_home.makeDir(QStringLiteral("runtime"));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QStringLiteral("XDG_DATA_HOME"),
                   dataHome.isEmpty() ? m_home.makeDir(QStringLiteral("data")) : dataHome);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        m_bus.setProcessEnvironment(env);
        // A bus that starts no service of its own: the session's would
        // start a second keyring daemon (locked, without the login's
        // password) at the first call that beats this one to the bus.
        const QString config = m_home.writeFile(
            QStringLiteral("bus.conf"),
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig><type>session</type><listen>unix:dir="
                + QFile::encodeName(runtime)
                + "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" "
                  "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config,
                                                    QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!m_bus.waitForStarted() || !m_bus.waitForReadyRead(kEventWaitMs))
            return;
        m_address = m_bus.readLine().trimmed();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLatin1(m_address));
        m_keyring.setProcessEnvironment(env);
        // A group of its own, so the helper the daemon starts goes with it.
        m_keyring.setChildProcessModifier([] { ::setpgid(0, 0); });
        QStringList arguments{QStringLiteral("--foreground"), QStringLiteral("--components=secrets")};
        if (kind == Kind::UnlockedLogin)
            arguments << QStringLiteral("--unlock");
        m_keyring.start(QStringLiteral("gnome-keyring-daemon"), arguments);
        if (!m_keyring.waitForStarted())
            return;
        if (kind == Kind::UnlockedLogin)
            m_keyring.write(kLoginPassword);
        m_keyring.waitForBytesWritten(kEventWaitMs);
        m_keyring.closeWriteChannel();
        QDeadlineTimer deadline(kEventWaitMs);
        while (!deadline.hasExpired() && !(m_ready = isReady(kind)))
            QThread::msleep(50);
    }
    ~PrivateKeyring()
    {
        if (m_keyring.processId() > 0)
            ::kill(-pid_t(m_keyring.processId()), SIGTERM);
        for (QProcess* process : {&m_keyring, &m_bus}) {
            process->terminate();
            if (!process->waitForFinished(kEventWaitMs))
                process->kill();
            process->waitForFinished(kEventWaitMs);
        }
    }
    PrivateKeyring(const PrivateKeyring&) = delete;
    PrivateKeyring& operator=(const PrivateKeyring&) = delete;

    bool ready() const { return m_ready; }
    QByteArray address() const { return m_address; }
    QString log()
    {
        return QString::fromLocal8Bit(m_keyring.readAllStandardError() + m_keyring.readAllStandardOutput());
    }
    // The path of the default keyring, "/" when there is none.
    QString defaultKeyring() const
    {
        const QDBusMessage reply = call(QStringLiteral("ReadAlias"), QStringLiteral("default"));
        return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                   ? reply.arguments().first().value<QDBusObjectPath>().path()
                   : QString();
    }

    // Whether the default keyring is locked (nobody has unlocked it).
    bool defaultKeyringLocked() const { return !unlocked(defaultKeyring()); }

    // Locks the default keyring, as a screen lock or the user would.
    bool lockDefaultKeyring() const
    {
        const QList<QDBusObjectPath> keyrings{QDBusObjectPath(defaultKeyring())};
        const QDBusMessage reply = call(QStringLiteral("Lock"), QVariant::fromValue(keyrings));
        return reply.type() == QDBusMessage::ReplyMessage;
    }

    // Unlocks the default keyring with its password, as the login or the
    // user typing it at the keyring's prompt would.
    bool unlockDefaultKeyring() const
    {
        const QString keyring = defaultKeyring();
        const QString name = QStringLiteral("velmora-test-keyring-unlock");
        bool done = false;
        {
            QDBusConnection bus = QDBusConnection::connectToBus(QString::fromLatin1(m_address), name);
            const QDBusMessage opened =
                bus.call(QDBusMessage::createMethodCall(
                             QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
                             QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("OpenSession"))
                             << QStringLiteral("plain") << QVariant::fromValue(QDBusVariant(QString())),
                         QDBus::Block, kEventWaitMs);
            if (opened.type() == QDBusMessage::ReplyMessage && opened.arguments().size() == 2) {
                QDBusArgument secret;
                secret.beginStructure();
                secret << opened.arguments().at(1).value<QDBusObjectPath>() << QByteArray()
                       << QByteArray(kLoginPassword) << QStringLiteral("text/plain");
                secret.endStructure();
                const QDBusMessage reply =
                    bus.call(QDBusMessage::createMethodCall(
                                 QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
                                 QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"),
                                 QStringLiteral("UnlockWithMasterPassword"))
                                 << QVariant::fromValue(QDBusObjectPath(keyring)) << QVariant::fromValue(secret),
                             QDBus::Block, kEventWaitMs);
                done = reply.type() == QDBusMessage::ReplyMessage;
            }
        }
        QDBusConnection::disconnectFromBus(name);
        return done && unlocked(keyring);
    }

private:
    // The daemon takes all it reads at its start as the password, the
    // line break too.
    static constexpr const char* kLoginPassword = "velmora-test\n";

    QDBusMessage call(const QString& method, const QVariant& argument) const
    {
        const QString name = QStringLiteral("velmora-test-keyring");
        QDBusMessage reply;
        {
            QDBusConnection bus = QDBusConnection::connectToBus(QString::fromLatin1(m_address), name);
            reply = bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"),
                                                            QStringLiteral("/org/freedesktop/secrets"),
                                                            QStringLiteral("org.freedesktop.Secret.Service"), method)
                                 << argument,
                             QDBus::Block, kEventWaitMs);
        }
        QDBusConnection::disconnectFromBus(name);
        return reply;
    }
    // Whether the keyring at `path` is unlocked.
    bool unlocked(const QString& path) const
    {
        const QString name = QStringLiteral("velmora-test-keyring-state");
        QDBusMessage reply;
        {
            QDBusConnection bus = QDBusConnection::connectToBus(QString::fromLatin1(m_address), name);
            reply = bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"), path,
                                                            QStringLiteral("org.freedesktop.DBus.Properties"),
                                                            QStringLiteral("Get"))
                                 << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked"),
                             QDBus::Block, kEventWaitMs);
        }
        QDBusConnection::disconnectFromBus(name);
        return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
               && !reply.arguments().first().value<QDBusVariant>().variant().toBool();
    }
    // The login keyring is made a moment after the service appears on the
    // bus; one kept on disk from an earlier daemon is loaded locked and
    // unlocked a moment after that.
    bool isReady(Kind kind) const
    {
        const QString keyring = defaultKeyring();
        return kind == Kind::UnlockedLogin ? !keyring.isEmpty() && keyring != QStringLiteral("/") && unlocked(keyring)
                                           : keyring == QStringLiteral("/");
    }

    TempDir m_home;
    QProcess m_bus;
    QProcess m_keyring;
    QByteArray m_address;
    bool m_ready = false;
};
