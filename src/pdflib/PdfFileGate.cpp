#include "pdflib/PdfFileGate_p.h"

#include "pdflib/PdfCancel_p.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

thread_local const PdfFileGate* t_gate = nullptr;

const PdfFileGate* currentGate()
{
    return t_gate && t_gate->run ? t_gate : nullptr;
}

// One call of the gate: "" when `call` ran, else why not.
std::string throughGate(const PdfFileGate& gate, const std::string& path, std::function<void()> call)
{
    const PdfFileCallAnswer answer = gate.run(path, std::move(call), [] { return pdfCancelRequested(); });
    switch (answer.kind) {
    case PdfFileCallAnswer::Kind::Done: return {};
    case PdfFileCallAnswer::Kind::Cancelled: pdfThrowCancelled();
    case PdfFileCallAnswer::Kind::Refused: break;
    }
    return answer.message.empty() ? std::string("its disk does not answer") : answer.message;
}

// A read through the gate asks its disk for this much at most at a time,
// so that a slow disk is seen answering between its pieces.
constexpr std::size_t kReadPiece = std::size_t(128) << 10;

// What a gated read fills: the reader's own, since a read given up may
// end long after its caller has gone. Kept for the thread's next read
// unless a read given up still holds it.
thread_local std::shared_ptr<std::vector<char>> t_readBuffer;

std::shared_ptr<std::vector<char>> readBuffer(std::size_t length)
{
    if (!t_readBuffer || t_readBuffer.use_count() > 1)
        t_readBuffer = std::make_shared<std::vector<char>>();
    if (t_readBuffer->size() < length)
        t_readBuffer->resize(length);
    return t_readBuffer;
}

ssize_t readAt(int fd, char* data, std::size_t length, std::uint64_t offset, int& error,
               const std::function<void()>& answered)
{
    std::size_t done = 0;
    while (done < length) {
        const std::size_t piece = std::min(kReadPiece, length - done);
        const ssize_t got = ::pread(fd, data + done, piece, off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = errno;
            return -1;
        }
        if (got == 0)
            break;
        done += std::size_t(got);
        if (answered)
            answered();
    }
    return ssize_t(done);
}

} // namespace

PdfFileGateScope::PdfFileGateScope(const PdfFileGate* gate)
    : m_previous(t_gate)
{
    t_gate = gate;
}

PdfFileGateScope::~PdfFileGateScope()
{
    t_gate = m_previous;
}

int pdfGatedOpen(const std::string& path, struct stat& status, std::string& why)
{
    struct Opened {
        std::mutex mutex;
        bool givenUp = false; // the caller has gone: a late descriptor is closed
        int fd = -1;
        int error = 0;
        struct stat status {
        };
    };
    const auto opened = std::make_shared<Opened>();
    auto open = [opened, path] {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        const std::lock_guard lock(opened->mutex);
        if (opened->givenUp) {
            if (fd >= 0)
                ::close(fd);
            return;
        }
        opened->fd = fd;
        if (fd < 0 || ::fstat(fd, &opened->status) != 0)
            opened->error = errno;
    };
    // A look given up (refused or cancelled) closes what it opens late.
    const auto giveUp = [&opened, &path] {
        const std::lock_guard lock(opened->mutex);
        opened->givenUp = true;
        if (opened->fd >= 0) // opened as the answer was given up
            pdfGatedClose(path, std::exchange(opened->fd, -1));
    };
    if (const PdfFileGate* gate = currentGate()) {
        try {
            why = throughGate(*gate, path, std::move(open));
        } catch (...) {
            giveUp();
            throw;
        }
        if (!why.empty()) {
            giveUp();
            return -1;
        }
    } else {
        open();
    }
    if (opened->error != 0) {
        why = std::strerror(opened->error);
        if (opened->fd >= 0)
            pdfGatedClose(path, opened->fd);
        return -1;
    }
    status = opened->status;
    return opened->fd;
}

bool pdfGatedStat(const std::string& path, struct stat& status, std::string& why)
{
    struct Looked {
        int error = 0;
        struct stat status {
        };
    };
    const auto looked = std::make_shared<Looked>();
    auto look = [looked, path] {
        if (::stat(path.c_str(), &looked->status) != 0)
            looked->error = errno;
    };
    if (const PdfFileGate* gate = currentGate()) {
        why = throughGate(*gate, path, std::move(look));
        if (!why.empty())
            return false;
    } else {
        look();
    }
    if (looked->error != 0) {
        why = std::strerror(looked->error);
        return false;
    }
    status = looked->status;
    return true;
}

ssize_t pdfGatedRead(const std::string& path, int fd, char* data, std::size_t length, std::uint64_t offset,
                     std::string& why)
{
    int error = 0;
    const PdfFileGate* gate = currentGate();
    if (!gate) {
        const ssize_t got = readAt(fd, data, length, offset, error, {});
        if (got < 0)
            why = std::strerror(error);
        return got;
    }
    struct Read {
        ssize_t got = 0;
        int error = 0;
    };
    const auto read = std::make_shared<Read>();
    auto buffer = readBuffer(length);
    why = throughGate(*gate, path, [read, buffer, fd, length, offset, answered = gate->answered]() mutable {
        read->got = readAt(fd, buffer->data(), length, offset, read->error, answered);
        buffer.reset(); // the caller may take it again
    });
    if (!why.empty())
        return kPdfGateRefused;
    if (read->got < 0) {
        why = std::strerror(read->error);
        return -1;
    }
    std::memcpy(data, buffer->data(), std::size_t(read->got));
    return read->got;
}

void pdfGatedClose(const std::string& path, int fd) noexcept
{
    if (fd < 0)
        return;
    const PdfFileGate* gate = currentGate();
    if (!gate) {
        ::close(fd);
        return;
    }
    if (!gate->leave) {
        ::close(fd);
        return;
    }
    try {
        // Not waited for: closing a file of a disk that does not answer
        // waits for it too.
        gate->leave(path, [fd] { ::close(fd); });
    } catch (...) {
        // A close the gate did not take leaves the descriptor open.
    }
}
