#pragma once

#include <QByteArray>

#include <string>
#include <vector>

// Greets a message bus as a client does when it connects: the unix socket,
// the EXTERNAL authentication and Hello; tells whether the bus answered.
// Plain sockets, nothing shared with Qt's bus connections (which connect
// on one thread of the process, holding every other bus user behind them
// for as long as the bus takes). The caller's thread waits: give it a
// thread of its own.
class CBusGreeting
{
public:
    enum class Answer {
        Answered, // the bus took the Hello and replied
        Refused, // no bus there, or it closed or refused the connection
    };

    // Waits until the bus answers or refuses: a bus that takes the
    // connection and never says a word holds the caller for good.
    static Answer Greet(const QByteArray& address);

    // The unix sockets a bus address names ("unix:path=" and
    // "unix:abstract=", escapes decoded), in order; an abstract name
    // starts with a zero byte. Other transports are left out.
    static std::vector<std::string> SocketNames(const QByteArray& address);
    // The Hello call as it goes over the wire (little-endian, serial 1).
    static std::string HelloMessage();
};
