#include "platform/CBusGreeting.h"
#include "platform/CLogindPowerService.h"

#include "EventWait.h"
#include "ScopedEnv.h"
#include "SessionServices.h"
#include "TempDir.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>

namespace {

using namespace std::string_literals;

TEST(CBusGreetingTest, SocketNamesOfAnAddress)
{
    EXPECT_EQ(CBusGreeting::SocketNames("unix:path=/run/dbus/system_bus_socket"),
              std::vector<std::string>{"/run/dbus/system_bus_socket"});
    EXPECT_EQ(CBusGreeting::SocketNames("unix:path=/tmp/a%20b%2cc,guid=0123;tcp:host=localhost,port=1;"
                                        "unix:abstract=/tmp/dbus-x"),
              (std::vector<std::string>{"/tmp/a b,c", "\0/tmp/dbus-x"s}));
    EXPECT_TRUE(CBusGreeting::SocketNames("tcp:host=localhost,port=1").empty());
    EXPECT_TRUE(CBusGreeting::SocketNames("").empty());
}

// A bus of the test's own that does one thing with each connection it
// takes, on a thread of its own.
class OneWayBus
{
public:
    explicit OneWayBus(const std::function<void(int)>& serve)
    {
        const std::string path = m_dir.filePath(QStringLiteral("bus")).toStdString();
        m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.data(), path.size());
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
            || ::listen(m_listener, 4) != 0)
            return;
        m_address = QByteArray("unix:path=") + path.c_str();
        m_thread = std::thread([this, serve] {
            const int connection = ::accept(m_listener, nullptr, nullptr);
            if (connection >= 0) {
                serve(connection);
                ::close(connection);
            }
        });
    }
    ~OneWayBus()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_listener);
    }
    OneWayBus(const OneWayBus&) = delete;
    OneWayBus& operator=(const OneWayBus&) = delete;

    QByteArray address() const { return m_address; }

private:
    TempDir m_dir;
    int m_listener = -1;
    QByteArray m_address;
    std::thread m_thread;
};

// A bus that answers: a message bus of the test's own. The hand-made
// Hello is one it takes (a malformed one would be refused).
TEST(CBusGreetingTest, ARunningBusAnswers)
{
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed (scripts/setup installs it)";
    TempDir dir;
    QProcess daemon;
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                  QStringLiteral("--address=unix:dir=") + dir.path()});
    ASSERT_TRUE(daemon.waitForStarted());
    ASSERT_TRUE(daemon.waitForReadyRead(kEventWaitMs)) << daemon.readAllStandardError().toStdString();
    const QByteArray address = daemon.readLine().trimmed();
    EXPECT_EQ(CBusGreeting::Greet(address), CBusGreeting::Answer::Answered) << address.toStdString();
    daemon.kill();
    daemon.waitForFinished();
}

struct RefusalCase {
    const char* name;
    std::function<void(int)> serve; // what the bus does with the connection
};

class BusRefusalTest : public testing::TestWithParam<RefusalCase>
{
};

// A bus that is not there, or that ends or refuses the greeting, is absent
// at once: nothing waits for it.
TEST_P(BusRefusalTest, CountsAsAbsent)
{
    OneWayBus bus(GetParam().serve);
    ASSERT_FALSE(bus.address().isEmpty());
    EXPECT_EQ(CBusGreeting::Greet(bus.address()), CBusGreeting::Answer::Refused);
}

INSTANTIATE_TEST_SUITE_P(Buses, BusRefusalTest,
                         testing::Values(RefusalCase{"ClosesAtOnce", [](int) {}},
                                         RefusalCase{"RefusesTheAuthentication",
                                                     [](int connection) {
                                                         char buffer[256];
                                                         if (::read(connection, buffer, sizeof(buffer)) > 0)
                                                             (void)!::write(connection, "REJECTED EXTERNAL\r\n", 19);
                                                     }},
                                         RefusalCase{"ClosesAfterTheAuthentication",
                                                     [](int connection) {
                                                         char buffer[256];
                                                         if (::read(connection, buffer, sizeof(buffer)) > 0)
                                                             (void)!::write(connection, "OK 0123456789abcdef\r\n", 21);
                                                     }}),
                         [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

TEST(CBusGreetingTest, NoBusThereIsAbsent)
{
    TempDir dir;
    EXPECT_EQ(CBusGreeting::Greet("unix:path=" + dir.filePath(QStringLiteral("none")).toUtf8()),
              CBusGreeting::Answer::Refused);
    EXPECT_EQ(CBusGreeting::Greet("tcp:host=localhost,port=1"), CBusGreeting::Answer::Refused);
}

// Switching off at the end of a build, on a system bus that takes the
// connection and never answers: the request is given up after the short
// wait and the build's end goes on. The bus is the test's own, so nothing
// can be switched off. Fault guarded: the job's thread waited for the bus
// until Qt gave up on it (25 s), holding every other bus user of the
// program behind it.
TEST(CLogindPowerServiceTest, ASilentSystemBusCountsAsAbsent)
{
    SilentBus silent;
    ASSERT_FALSE(silent.address().isEmpty());
    const ScopedEnv bus("DBUS_SYSTEM_BUS_ADDRESS", silent.address());
    CLogindPowerService logind;
    QString error;
    EXPECT_FALSE(logind.PowerOff(&error));
    EXPECT_EQ(error, QStringLiteral("The system bus did not answer."));
    EXPECT_EQ(silent.connections(), 1);
    EXPECT_FALSE(silent.anyClosed()) << "the greeting was given up: a bus that answers late would not serve";
}

} // namespace
