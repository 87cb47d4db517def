#include "PdfEncryptedCopies_p.h"

#include "PdfCancel_p.h"
#include "PdfInputFile_p.h"
#include "PdfWriter_p.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Threads that encrypt: AES through the crypto provider goes a block at a
// time, several times slower than copying; a few side by side keep up with
// the disk without taking the machine.
constexpr unsigned kWorkers = 3;
// Copies waiting at most; each holds only its description.
constexpr std::size_t kQueued = 16;
// Bytes read, encrypted and written at a time by each thread, in a buffer
// it keeps. Small enough to stay in the core's cache from the read through
// the cipher to the write: pieces of 1 MB took half as long again.
constexpr std::size_t kPiece = std::size_t(128) << 10;

// How often a wait asks whether the job is cancelled.
constexpr std::chrono::milliseconds kTick{50};

// Thrown inside a copy given up with its page or its document.
struct Abandoned {
};

} // namespace

PdfEncryptedCopies::PdfEncryptedCopies(PdfOutputFile& file)
    : m_file(file)
{
}

PdfEncryptedCopies::~PdfEncryptedCopies()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        m_waiting.clear();
    }
    m_changed.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void PdfEncryptedCopies::waitTick(std::unique_lock<std::mutex>& lock, std::uint64_t& leftBefore)
{
    m_changed.wait_for(lock, kTick);
    const std::uint64_t written = leftBefore > m_left ? leftBefore - m_left : 0;
    leftBefore = m_left;
    lock.unlock();
    pdfCheckCancelled(written);
    lock.lock();
}

void PdfEncryptedCopies::add(std::unique_ptr<PdfEncryption::Cipher> cipher, std::string head,
                             std::shared_ptr<const PdfFilePieces> data, std::uint64_t offset, std::uint64_t length)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_threads.empty()) {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < std::min(kWorkers, cores); ++i)
            m_threads.emplace_back([this] { work(); });
    }
    std::uint64_t leftBefore = m_left;
    while (m_waiting.size() >= kQueued && !m_failure)
        waitTick(lock, leftBefore);
    if (m_failure)
        return; // the next wait reports it
    m_waiting.push_back(Copy{std::move(cipher), std::move(head), std::move(data), offset, length});
    m_left += length;
    lock.unlock();
    m_changed.notify_all();
}

void PdfEncryptedCopies::drainTo(std::uint64_t bytes)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    std::uint64_t leftBefore = m_left;
    const auto done = [&] { return m_left <= bytes && (bytes > 0 || (m_waiting.empty() && m_busy == 0)); };
    while (!done() && !(m_failure && m_busy == 0))
        waitTick(lock, leftBefore);
    if (m_failure) {
        m_waiting.clear();
        std::rethrow_exception(m_failure);
    }
}

void PdfEncryptedCopies::abandonFrom(std::uint64_t offset)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_abandonFrom = offset;
    for (auto copy = m_waiting.begin(); copy != m_waiting.end();) {
        if (copy->offset >= offset) {
            m_left -= copy->length;
            copy = m_waiting.erase(copy);
        } else {
            ++copy;
        }
    }
    // The copies before the offset are at most what drainTo left.
    m_changed.wait(lock, [this] { return (m_waiting.empty() || m_failure) && m_busy == 0; });
    m_abandonFrom = UINT64_MAX;
}

void PdfEncryptedCopies::work()
{
    // Page-aligned and never cleared: every byte used is read first.
    const std::unique_ptr<void, decltype(&std::free)> memory(std::aligned_alloc(4096, kPiece), &std::free);
    auto* buffer = static_cast<unsigned char*>(memory.get());
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || !m_waiting.empty(); });
        if (m_stopping)
            return;
        Copy copy = std::move(m_waiting.front());
        m_waiting.pop_front();
        ++m_busy;
        lock.unlock();
        m_changed.notify_all(); // room in the queue
        std::exception_ptr failure;
        try {
            if (!buffer)
                throw std::bad_alloc();
            write(copy, buffer);
        } catch (const Abandoned&) {
            // A page given up, or the document.
        } catch (...) {
            failure = std::current_exception();
        }
        const std::uint64_t unwritten = copy.length > copy.written ? copy.length - copy.written : 0;
        copy = Copy();
        lock.lock();
        --m_busy;
        m_left -= unwritten;
        if (failure && !m_failure) {
            m_failure = failure;
            for (const Copy& dropped : m_waiting)
                m_left -= dropped.length;
            m_waiting.clear();
        }
        m_changed.notify_all();
    }
}

void PdfEncryptedCopies::put(Copy& copy, std::uint64_t at, std::string_view bytes)
{
    m_file.writeAt(at, bytes);
    copy.written += bytes.size();
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_left -= bytes.size();
    }
    m_changed.notify_all();
}

void PdfEncryptedCopies::write(Copy& copy, unsigned char* buffer)
{
    // Each piece is read into the thread's buffer behind the bytes that did
    // not fill a block last time, encrypted there and written from there:
    // one read, one pass of the cipher and one write a piece.
    const auto givenUp = [&] { return m_stopping || copy.offset >= m_abandonFrom; };
    std::uint64_t at = copy.offset;
    put(copy, at, copy.head);
    at += copy.head.size();
    const std::size_t block = copy.cipher->blockSize();
    std::size_t held = 0; // bytes at the buffer's start that wait for a block to fill
    const auto file = PdfInputFile::openUnchanged(copy.data->path, copy.data->stamp);
    file->adviseSequential();
    for (auto [offset, length] : copy.data->pieces) {
        while (length > 0) {
            if (givenUp())
                throw Abandoned();
            const std::size_t size = std::size_t(std::min<std::uint64_t>(length, kPiece - held));
            file->readExactly(reinterpret_cast<char*>(buffer) + held, size, offset);
            offset += size;
            length -= size;
            held += size;
            const std::size_t whole = held / block * block;
            copy.cipher->encryptInPlace(buffer, whole);
            put(copy, at, std::string_view(reinterpret_cast<const char*>(buffer), whole));
            at += whole;
            held -= whole;
            std::memmove(buffer, buffer + whole, held);
        }
    }
    std::string out;
    copy.cipher->update(reinterpret_cast<const char*>(buffer), held, out);
    copy.cipher->finish(out);
    put(copy, at, out);
}
