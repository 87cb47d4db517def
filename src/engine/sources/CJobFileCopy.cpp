#include "engine/sources/CJobFileCopy.h"

#include "platform/CBoundedCall.h"
#include "platform/CBoundedPathQuery.h"
#include "platform/LocalFileName.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// What the copying thread and the waiting job share; the job may leave
// before the thread, which then finds `abandoned` and stops at its next
// answer.
struct CopyState {
    std::mutex mutex;
    std::condition_variable changed;
    Clock::time_point lastAnswer = Clock::now();
    bool done = false;
    bool copied = false;
    std::atomic<bool> abandoned{false};

    void answered()
    {
        const std::lock_guard lock(mutex);
        lastAnswer = Clock::now();
    }
    void finish(bool ok)
    {
        const std::lock_guard lock(mutex);
        done = true;
        copied = ok;
        changed.notify_all();
    }
};

class Descriptor
{
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }

private:
    int m_fd;
};

bool writeAll(int fd, const char* data, ssize_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

// Each answer of the source's disk counts as one: the wait is for the
// disk's silence, not for the length of the copy.
bool copyFile(const QByteArray& source, const Descriptor& out, CopyState& state)
{
    // Without O_NONBLOCK, opening a FIFO would wait for a writer.
    const Descriptor in(::open(source.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    state.answered();
    struct stat facts {
    };
    if (!in.valid() || ::fstat(in.get(), &facts) != 0 || !S_ISREG(facts.st_mode))
        return false;
    ::fcntl(in.get(), F_SETFL, ::fcntl(in.get(), F_GETFL) & ~O_NONBLOCK);
    std::array<char, 64 * 1024> buffer{};
    while (!state.abandoned) {
        const ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
        state.answered();
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got == 0;
        if (!writeAll(out.get(), buffer.data(), got))
            return false;
    }
    return false;
}

} // namespace

CJobFileCopy::Result CJobFileCopy::Copy(const QString& source, const QString& target,
                                        const std::function<bool()>& cancelled)
{
    if (CBoundedPathQuery::MeetsASilentVolume(source))
        return Result::NoAnswer;
    const auto state = std::make_shared<CopyState>();
    const QByteArray from = LocalFileName::Encode(source);
    // Opened here, not by the copy: a copy given up never writes into a
    // file of that name made after this job removed its own.
    const auto out = std::make_shared<Descriptor>(
        ::open(LocalFileName::Encode(target).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW));
    if (!out->valid())
        return Result::Failed;
    // No thread to be had: this copy is refused as a disk that did not answer.
    if (!CBoundedCall::Start([state, from, out] { state->finish(copyFile(from, *out, *state)); }))
        return Result::NoAnswer;
    constexpr std::chrono::milliseconds kLookAtCancelEvery{100};
    constexpr std::chrono::milliseconds kSilence{CBoundedPathQuery::kBoundMs};
    std::unique_lock lock(state->mutex);
    for (;;) {
        if (state->done)
            return state->copied ? Result::Copied : Result::Failed;
        if (cancelled && cancelled()) {
            state->abandoned = true;
            return Result::Cancelled;
        }
        if (Clock::now() - state->lastAnswer >= kSilence) {
            state->abandoned = true;
            return Result::NoAnswer;
        }
        state->changed.wait_for(lock, kLookAtCancelEvery);
    }
}
