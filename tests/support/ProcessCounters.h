#pragma once

// What this process has done so far, for tests that check the cause of a
// slow path (bytes read, memory taken) rather than the time it takes.

#include <QByteArray>
#include <QFile>

#include <sys/resource.h>

// Bytes this process has read through read calls so far (rchar of
// /proc/self/io), files and pipes alike; -1 when the kernel does not say.
inline qint64 bytesReadByProcess()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

// The most memory this process has held at once so far, in KB.
inline long peakResidentKb()
{
    struct rusage usage {
    };
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
