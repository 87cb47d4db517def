#include "platform/WindowThreadWaits.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QSet>
#include <QThread>

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <utility>

namespace {

constexpr int kFrames = 48;

std::atomic<bool>& checkFlag()
{
    static std::atomic<bool> on = qEnvironmentVariableIsSet(WindowThreadWaits::kCheckVariable);
    return on;
}

bool checkOn()
{
    return checkFlag().load(std::memory_order_relaxed);
}

std::function<void(const QByteArray&)>& reportWatch()
{
    static std::function<void(const QByteArray&)> watch;
    return watch;
}

// The event loop level of the application's thread when the caller is on
// it; -1 on any other thread, or without an application.
int windowLoopLevel()
{
    const QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || QThread::currentThread() != application->thread())
        return -1;
    return QThread::currentThread()->loopLevel();
}

// The loop level whose waits are meant, on this thread; -1: none.
thread_local int t_excusedLevel = -1;

void writeAll(const QByteArray& text)
{
    for (qsizetype written = 0; written < text.size();) {
        const ssize_t now = ::write(STDERR_FILENO, text.constData() + written, size_t(text.size() - written));
        if (now <= 0)
            return;
        written += now;
    }
}

// Each call site once: a wait made again and again (a key held down)
// would fill the pipe of a reader that reads at its own pace.
QSet<QByteArray>& reportedStacks()
{
    static QSet<QByteArray> reported; // on the application's thread alone
    return reported;
}

bool reportedBefore(void* const* frames, int count)
{
    QSet<QByteArray>& reported = reportedStacks();
    const QByteArray stack(reinterpret_cast<const char*>(frames), qsizetype(sizeof(void*)) * count);
    if (reported.contains(stack))
        return true;
    reported.insert(stack);
    return false;
}

void report(const char* form)
{
    void* frames[kFrames];
    const int count = ::backtrace(frames, kFrames);
    if (reportedBefore(frames, count))
        return;
    QByteArray text = QByteArray(WindowThreadWaits::kReportLine) + ' ' + form + '\n';
    if (char** names = ::backtrace_symbols(frames, count)) {
        // The first frame is this one.
        for (int k = 1; k < count; ++k)
            text += QByteArray("    ") + names[k] + '\n';
        std::free(names);
    }
    // One write: the report's lines stay together beside other threads' output.
    writeAll(text);
    if (reportWatch())
        reportWatch()(text);
}

} // namespace

void WindowThreadWaits::Note(const char* form)
{
    if (!checkOn())
        return;
    const int level = windowLoopLevel();
    if (level > 0 && level != t_excusedLevel)
        report(form);
}

void WindowThreadWaits::SetCheckForTesting(bool on)
{
    checkFlag() = on;
}

void WindowThreadWaits::SetReportWatchForTesting(std::function<void(const QByteArray& report)> watch)
{
    reportWatch() = std::move(watch);
    reportedStacks().clear();
}

WindowThreadWaits::Excuse::Excuse(const char* /*reason*/)
    : m_previous(t_excusedLevel)
{
    if (checkOn())
        t_excusedLevel = windowLoopLevel();
}

WindowThreadWaits::Excuse::~Excuse()
{
    t_excusedLevel = m_previous;
}
