#include "platform/CStartTimes.h"

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QtGlobal>

#include <time.h>
#include <unistd.h>

#include <cstdio>

namespace {

// Milliseconds from the process's start to now, by the boot-time clock the
// kernel records the start with (field 22 of /proc/self/stat, in ticks).
double sinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The name in parentheses may hold spaces: count fields after it.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 20)
        return -1;
    const double ticks = fields.at(19).toDouble(); // field 22 of the whole line
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
    return nowMs - ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

} // namespace

bool CStartTimes::IsOn()
{
    static const bool on = qEnvironmentVariableIsSet("VELMORA_START_TIMES");
    return on;
}

void CStartTimes::Mark(const char* stage)
{
    if (!IsOn())
        return;
    static QElapsedTimer sinceMain;
    if (!sinceMain.isValid())
        sinceMain.start();
    std::fprintf(stderr, "velmora: start %7.1f ms (%7.1f ms in main): %s\n", sinceProcessStart(),
                 double(sinceMain.nsecsElapsed()) / 1e6, stage);
    std::fflush(stderr);
}
