#include "ThreadWaitWatch.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

QByteArray readProcFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    return file.readAll().trimmed();
}

QString taskFile(qint64 pid, qint64 thread, const char* name)
{
    return QStringLiteral("/proc/%1/task/%2/%3").arg(pid).arg(thread).arg(QLatin1String(name));
}

// The call the thread waits in, as "number arguments... sp pc", when it
// waits in a futex; empty when it runs, waits in another call, is stopped
// by a debugger or is gone.
QByteArray futexWaitOf(qint64 pid, qint64 thread)
{
    // A debugger's stop ('t', or 'T' for a stop signal) holds the thread
    // where it was: not a wait of its own.
    const QByteArray stat = readProcFile(taskFile(pid, thread, "stat"));
    const qsizetype nameEnd = stat.lastIndexOf(") ");
    if (nameEnd < 0 || nameEnd + 2 >= stat.size())
        return {};
    const char state = stat.at(nameEnd + 2);
    if (state == 't' || state == 'T')
        return {};
    const QByteArray call = readProcFile(taskFile(pid, thread, "syscall"));
    return call.startsWith(QByteArray::number(SYS_futex) + ' ') ? call : QByteArray();
}

struct Mapping {
    quint64 start = 0;
    quint64 end = 0;
    quint64 offset = 0;
    bool executable = false;
    QString file;
};

std::vector<Mapping> mappingsOf(qint64 pid)
{
    std::vector<Mapping> found;
    for (const QByteArray& line : readProcFile(QStringLiteral("/proc/%1/maps").arg(pid)).split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 5)
            continue;
        Mapping mapping;
        const QList<QByteArray> range = fields.at(0).split('-');
        if (range.size() != 2)
            continue;
        mapping.start = range.at(0).toULongLong(nullptr, 16);
        mapping.end = range.at(1).toULongLong(nullptr, 16);
        mapping.executable = fields.at(1).contains('x');
        mapping.offset = fields.at(2).toULongLong(nullptr, 16);
        if (fields.size() > 5)
            mapping.file = QString::fromLocal8Bit(fields.at(5));
        found.push_back(mapping);
    }
    return found;
}

const Mapping* mappingAt(const std::vector<Mapping>& mappings, quint64 address)
{
    for (const Mapping& mapping : mappings) {
        if (address >= mapping.start && address < mapping.end)
            return &mapping;
    }
    return nullptr;
}

// Where a thread that sits in a call waits, without stopping it (a
// debugger's stop ends a futex wait, and may come after it ended): the
// words on its stack from the stack pointer the call line gives that
// point into the program's own code, named by addr2line. A scan, not an
// unwinding: a word left by an earlier call may show too.
QString stackScanOf(qint64 pid, const QByteArray& call)
{
    const QList<QByteArray> fields = call.split(' ');
    if (fields.size() < 9)
        return {};
    const quint64 sp = fields.at(7).toULongLong(nullptr, 16);
    const std::vector<Mapping> mappings = mappingsOf(pid);
    const QString program = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    const Mapping* stack = mappingAt(mappings, sp);
    if (stack == nullptr || program.isEmpty())
        return {};
    std::vector<quint64> words(std::min<quint64>(stack->end - sp, 256 * 1024) / sizeof(quint64));
    const int memory = ::open(QStringLiteral("/proc/%1/mem").arg(pid).toLocal8Bit().constData(), O_RDONLY);
    if (memory < 0)
        return {};
    const ssize_t got = ::pread(memory, words.data(), words.size() * sizeof(quint64), off_t(sp));
    ::close(memory);
    QStringList addresses;
    for (size_t k = 0; got > 0 && k < size_t(got) / sizeof(quint64) && addresses.size() < 48; ++k) {
        const Mapping* code = mappingAt(mappings, words[k]);
        if (code != nullptr && code->executable && code->file == program)
            addresses << QStringLiteral("0x") + QString::number(words[k] - code->start + code->offset, 16);
    }
    QProcess names;
    names.start(QStringLiteral("addr2line"), QStringList{QStringLiteral("-f"), QStringLiteral("-C"),
                                                         QStringLiteral("-p"), QStringLiteral("-e"), program}
                                                 + addresses);
    if (!names.waitForFinished(60000))
        return QStringLiteral("    ") + addresses.join(u' ');
    QStringList frames;
    for (const QString& line : QString::fromLocal8Bit(names.readAllStandardOutput()).split(u'\n')) {
        if (!line.isEmpty() && !line.startsWith(u'?'))
            frames << QStringLiteral("    ") + line;
    }
    return frames.join(u'\n');
}

} // namespace

ThreadWaitWatch::ThreadWaitWatch(qint64 pid, qint64 thread, std::chrono::milliseconds bound,
                                 std::function<bool()> judged, std::function<QString()> stack)
    : m_pid(pid)
    , m_thread(thread)
    , m_bound(bound)
    , m_judged(std::move(judged))
    , m_stack(std::move(stack))
    , m_watcher([this] { watch(); })
{
}

ThreadWaitWatch::~ThreadWaitWatch()
{
    stop();
}

void ThreadWaitWatch::stop()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_stopped.notify_all();
    if (m_watcher.joinable())
        m_watcher.join();
}

QString ThreadWaitWatch::offence() const
{
    const std::lock_guard lock(m_mutex);
    return m_offence;
}

int ThreadWaitWatch::threadsOf(qint64 pid)
{
    int threads = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const qint64 thread = task.toLongLong();
        const bool pooled = readProcFile(taskFile(pid, thread, "comm")) == "Thread (pooled)";
        if (!pooled || futexWaitOf(pid, thread).isEmpty())
            ++threads;
    }
    return threads;
}

QString ThreadWaitWatch::describeThreads(qint64 pid)
{
    QStringList lines;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const qint64 thread = task.toLongLong();
        const QByteArray call = readProcFile(taskFile(pid, thread, "syscall"));
        lines << QStringLiteral("    %1 %2: %3")
                     .arg(QString::fromLocal8Bit(readProcFile(taskFile(pid, thread, "comm"))), task,
                          QString::fromLatin1(call.left(call.indexOf(' '))));
    }
    return lines.join(u'\n');
}

void ThreadWaitWatch::watch()
{
    QByteArray waiting; // the futex call the last look saw, empty: none
    Clock::time_point since; // the wait began after this
    Clock::time_point lastLook;
    bool found = false;
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        lock.unlock();
        const Clock::time_point now = Clock::now();
        const bool gap = lastLook == Clock::time_point() || now - lastLook > kLongestGap;
        const QByteArray call = found || !m_judged() ? QByteArray() : futexWaitOf(m_pid, m_thread);
        QString offence;
        if (call.isEmpty()) {
            waiting.clear();
        } else if (call != waiting || gap) {
            // It may have begun right after the last look, which saw none
            // (or, after a gap, no sooner than this look).
            waiting = call;
            since = gap ? now : lastLook;
        } else if (now - since >= m_bound) {
            found = true;
            const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(now - since);
            const QString scanned = stackScanOf(m_pid, call);
            // A wait that goes on still is shown whole by the debugger.
            const bool still = futexWaitOf(m_pid, m_thread) == call;
            offence = QStringLiteral("the thread sat in one futex wait for up to %1 ms (bound %2 ms): %3\n"
                                     "the program's code on its stack:\n%4\n%5")
                          .arg(waited.count())
                          .arg(m_bound.count())
                          .arg(QString::fromLatin1(call), scanned,
                               still && m_stack ? m_stack()
                                                : QStringLiteral("(the wait ended before a debugger could look)"));
        }
        lastLook = now;
        lock.lock();
        if (!offence.isEmpty())
            m_offence = offence;
        m_stopped.wait_for(lock, kPeriod, [this] { return m_stopping; });
    }
}
