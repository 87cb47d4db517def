/*
 * Carries out the opening of a D-Bus connection by hand over non-blocking unix sockets and reports
 * whether the other end replied. Greet takes the socket names from the address and tries them in
 * order, a new socket for each try. On one socket the steps follow strictly: connect,
 * authenticate, wait for the OK line, send BEGIN with Hello, wait for a byte. Where a call would
 * block, the helpers poll without a time limit.
 */
#include "platform/CBusGreeting.h"

#include "platform/HexDigit.h"

#include <QList>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <utility>

namespace {

// A connection held by a full queue of the bus's socket is tried again
// after this long.
constexpr auto kRetryDelay = std::chrono::milliseconds(200);

// Owns one descriptor; copying is deleted because two owners would close the same number twice. A
// failed socket() leaves a negative descriptor, which connectTo answers with Refused.
class Socket
{
public:
    Socket()
        : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0))
    {
    }
    ~Socket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// Busy means the listener's queue was full and the same name is worth another try; Refused ends
// the attempts at this name.
enum class Step { Done, Refused, Busy };

// Waits for `events` on the socket; false when it failed or hung up first.
bool waitFor(int fd, short events)
{
    pollfd wanted{fd, events, 0};
    for (;;) {
        const int ready = ::poll(&wanted, 1, -1);
        // poll also wakes for an error or a hangup that was not asked for, which gives false. A
        // hangup that comes with readable data still gives true, so the last bytes can be read.
        if (ready > 0)
            return (wanted.revents & events) != 0;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

Step connectTo(int fd, const std::string& name)
{
    sockaddr_un address{};
    // A name must be shorter than the array, which leaves room for the zero byte that ends a path.
    if (fd < 0 || name.empty() || name.size() >= sizeof(address.sun_path))
        return Step::Refused;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.data(), name.size());
    // An abstract name is exactly its counted bytes, while a path also counts its closing zero,
    // already there from the cleared struct. With sun_path at offset 2, "/run/bus" gives 2 + 8 + 1
    // = 11, and a zero byte followed by "bus" gives 2 + 4 + 0 = 6.
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + name.size() + (name.front() == '\0' ? 0 : 1));
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0)
        return Step::Done;
    // For a unix socket this means no connection is under way, so polling would wait for nothing;
    // the caller starts again with a new socket.
    if (errno == EAGAIN)
        return Step::Busy;
    if (errno != EINPROGRESS && errno != EINTR)
        return Step::Refused;
    // A connection completed later leaves its outcome in SO_ERROR; a writable socket alone does
    // not prove success.
    int error = 0;
    socklen_t size = sizeof(error);
    if (!waitFor(fd, POLLOUT) || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
        return Step::Refused;
    return Step::Done;
}

bool sendAll(int fd, const std::string& bytes)
{
    for (std::size_t sent = 0; sent < bytes.size();) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE, which by
        // default would end the process.
        const ssize_t put = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (put > 0) {
            sent += std::size_t(put);
            continue;
        }
        const bool retry = put < 0 && (errno == EAGAIN || errno == EINTR);
        if (!retry || !waitFor(fd, POLLOUT))
            return false;
    }
    return true;
}

// The bus's reply to the authentication: one line.
std::string readLine(int fd)
{
    std::string line;
    // The line may come in pieces. The size limit stops a peer that sends text without ever ending
    // the line.
    while (line.size() < 4096 && line.find("\r\n") == std::string::npos) {
        char buffer[256];
        const ssize_t got = ::recv(fd, buffer, sizeof(buffer), 0);
        if (got > 0)
            line.append(buffer, std::size_t(got));
        else if (got == 0 || (errno != EAGAIN && errno != EINTR) || !waitFor(fd, POLLIN))
            return {};
    }
    return line;
}

// Any byte after Hello is the bus's reply to it.
bool replied(int fd)
{
    for (;;) {
        char byte = 0;
        const ssize_t got = ::recv(fd, &byte, 1, 0);
        if (got > 0)
            return true;
        if (got == 0 || (errno != EAGAIN && errno != EINTR) || !waitFor(fd, POLLIN))
            return false;
    }
}

std::string externalAuthentication()
{
    static const char* const kHex = "0123456789abcdef";
    std::string uid;
    // The user id goes out as the hex of its decimal text: 1000 is the characters 31 30 30 30, so
    // "31303030" is sent.
    for (const char digit : std::to_string(::getuid())) {
        uid += kHex[(unsigned(digit) >> 4) & 0xf];
        uid += kHex[unsigned(digit) & 0xf];
    }
    // The zero byte that opens the exchange is built by count, since a literal starting with it
    // would read as an empty string.
    return std::string(1, '\0') + "AUTH EXTERNAL " + uid + "\r\n";
}

Step greetSocket(const std::string& name)
{
    const Socket socket;
    const Step connected = connectTo(socket.fd(), name);
    if (connected != Step::Done)
        return connected;
    if (!sendAll(socket.fd(), externalAuthentication()) || readLine(socket.fd()).rfind("OK ", 0) != 0)
        return Step::Refused;
    // BEGIN gets no reply of its own, so the first binary message can follow it in the same send.
    if (!sendAll(socket.fd(), "BEGIN\r\n" + CBusGreeting::HelloMessage()))
        return Step::Refused;
    return replied(socket.fd()) ? Step::Done : Step::Refused;
}

std::string unescaped(const QByteArray& value)
{
    std::string text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // Both digits must be there and valid, otherwise the percent sign stays as text. "%2f" has
        // the digits 2 and 15, and 2 * 16 + 15 = 47 is a slash.
        const int high = value[i] == '%' && i + 2 < value.size() ? HexDigitValue(value[i + 1]) : -1;
        const int low = high >= 0 ? HexDigitValue(value[i + 2]) : -1;
        if (low < 0) {
            text += value[i];
            continue;
        }
        text += char(high * 16 + low);
        i += 2;
    }
    return text;
}

void put32(std::string& message, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        message += char((value >> shift) & 0xff);
}

void padTo(std::string& message, std::size_t alignment)
{
    while (message.size() % alignment != 0)
        message += '\0';
}

} // namespace

CBusGreeting::Answer CBusGreeting::Greet(const QByteArray& address)
{
    const std::vector<std::string> names = SocketNames(address);
    for (const std::string& name : names) {
        Step step = greetSocket(name);
        // Tries go on for as long as the queue stays full; there is no limit on their number.
        for (; step == Step::Busy; step = greetSocket(name))
            std::this_thread::sleep_for(kRetryDelay);
        if (step == Step::Done)
            return Answer::Answered;
    }
    // An address that names no unix socket ends here too.
    return Answer::Refused;
}

std::vector<std::string> CBusGreeting::SocketNames(const QByteArray& address)
{
    std::vector<std::string> names;
    for (const QByteArray& entry : address.split(';')) {
        if (!entry.startsWith("unix:"))
            continue;
        for (const QByteArray& pair : entry.mid(5).split(',')) {
            if (pair.startsWith("path="))
                names.push_back(unescaped(pair.mid(5)));
            else if (pair.startsWith("abstract=")) {
                // An abstract name starts with a zero byte.
                std::string name = unescaped(pair.mid(9));
                name.insert(name.begin(), '\0');
                names.push_back(std::move(name));
            }
        }
    }
    return names;
}

std::string CBusGreeting::HelloMessage()
{
    // The header fields, each a (code, variant) structure on an 8-byte
    // boundary; the array starts at byte 16, itself on one.
    std::string fields;
    // Code, signature length, type and closing zero make four bytes, so the 32-bit length after
    // them is aligned without padding. That length leaves out the zero byte that ends the value.
    const auto field = [&fields](char code, char type, const std::string& value) {
        padTo(fields, 8);
        fields += code;
        fields += '\1';
        fields += type;
        fields += '\0';
        put32(fields, std::uint32_t(value.size()));
        fields += value;
        fields += '\0';
    };
    field(1, 'o', "/org/freedesktop/DBus"); // path
    field(2, 's', "org.freedesktop.DBus"); // interface
    field(3, 's', "Hello"); // member
    field(6, 's', "org.freedesktop.DBus"); // destination
    std::string message{'l', '\1', '\0', '\1'}; // little-endian method call, version 1
    put32(message, 0); // no body
    put32(message, 1); // serial
    // The length includes the padding between fields but not the padding after the last one, so it
    // is taken before the message is padded.
    put32(message, std::uint32_t(fields.size()));
    message += fields;
    padTo(message, 8);
    return message;
}
