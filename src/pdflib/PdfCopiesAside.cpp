#include "pdflib/PdfCopiesAside_p.h"

#include "pdflib/PdfCancel_p.h"
#include "pdflib/PdfInputFile_p.h"
#include "pdflib/PdfWriter_p.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Threads that copy, at most: AES through the crypto provider goes a block
// at a time, several times slower than copying, and even plain copies go
// faster side by side, each thread reading while another writes. One core
// is left to the thread that makes the pages; more than six gain nothing,
// their writes waiting for each other in the file system.
constexpr unsigned kMostWorkers = 6;
// Copies each thread has under way, their blocks encrypted in turn: a
// block of AES in CBC mode waits for the one before it, so the processor
// is half idle with one chain; with two it does half as much again. (Plain
// copies just take turns.)
constexpr std::size_t kStreams = 2;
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

PdfCopiesAside::PdfCopiesAside(PdfOutputFile& file)
    : m_file(file)
{
}

PdfCopiesAside::~PdfCopiesAside()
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

void PdfCopiesAside::waitTick(std::unique_lock<std::mutex>& lock, std::uint64_t& leftBefore)
{
    m_changed.wait_for(lock, kTick);
    const std::uint64_t written = leftBefore > m_left ? leftBefore - m_left : 0;
    leftBefore = m_left;
    lock.unlock();
    pdfCheckCancelled(written);
    lock.lock();
}

void PdfCopiesAside::add(std::unique_ptr<PdfEncryption::Cipher> cipher, std::string head,
                         std::shared_ptr<const PdfFilePieces> data, std::uint64_t offset, std::uint64_t length)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_threads.empty()) {
        const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < std::min(kMostWorkers, cores - 1); ++i)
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

void PdfCopiesAside::drainTo(std::uint64_t bytes)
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

void PdfCopiesAside::abandonFrom(std::uint64_t offset)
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

void PdfCopiesAside::work()
{
    // Page-aligned and never cleared: every byte used is read first.
    const std::unique_ptr<void, decltype(&std::free)> memory(std::aligned_alloc(4096, kPiece * kStreams), &std::free);
    std::array<Stream, kStreams> streams;
    for (std::size_t i = 0; i < kStreams && memory; ++i)
        streams[i].buffer = static_cast<unsigned char*>(memory.get()) + i * kPiece;
    const auto guarded = [this](Stream& stream, auto&& step) {
        try {
            step();
        } catch (const Abandoned&) {
            end(stream, nullptr); // a page given up, or the document
        } catch (...) {
            end(stream, std::current_exception());
        }
    };
    for (;;) {
        const auto isActive = [](const Stream& stream) { return stream.active; };
        if (!std::all_of(streams.begin(), streams.end(), isActive)) {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (std::none_of(streams.begin(), streams.end(), isActive)) {
                m_changed.wait(lock, [this] { return m_stopping || !m_waiting.empty(); });
                if (m_stopping)
                    return;
            }
            bool taken = false;
            for (Stream& stream : streams)
                taken = (!stream.active && take(stream)) || taken;
            lock.unlock();
            if (taken)
                m_changed.notify_all(); // room in the queue
        }
        // A piece of each copy under way is read, the pieces are encrypted
        // side by side (those with a cipher), then written.
        std::array<bool, kStreams> allRead{};
        std::array<PdfEncryption::Cipher::InPlace, kStreams> pieces{};
        std::size_t count = 0;
        for (std::size_t i = 0; i < kStreams; ++i) {
            Stream& stream = streams[i];
            if (!stream.active)
                continue;
            guarded(stream, [&] {
                allRead[i] = !read(stream);
                if (stream.whole > 0 && stream.copy.cipher)
                    pieces[count++] = {stream.copy.cipher.get(), stream.buffer, stream.whole};
            });
        }
        try {
            PdfEncryption::Cipher::encryptInPlace(std::span(pieces.data(), count));
        } catch (...) {
            for (Stream& stream : streams)
                if (stream.active)
                    end(stream, std::current_exception());
        }
        for (std::size_t i = 0; i < kStreams; ++i) {
            Stream& stream = streams[i];
            if (stream.active)
                guarded(stream, [&] { writeRead(stream, allRead[i]); });
        }
    }
}

bool PdfCopiesAside::take(Stream& stream)
{
    if (m_waiting.empty())
        return false;
    stream.copy = std::move(m_waiting.front());
    m_waiting.pop_front();
    stream.active = true;
    ++m_busy;
    return true;
}

bool PdfCopiesAside::read(Stream& stream)
{
    Copy& copy = stream.copy;
    if (m_stopping || copy.offset >= m_abandonFrom)
        throw Abandoned();
    if (!stream.buffer)
        throw std::bad_alloc();
    if (!stream.file) {
        stream.at = copy.offset;
        put(copy, stream.at, copy.head);
        stream.at += copy.head.size();
        stream.file = PdfInputFile::openUnchanged(copy.data->path, copy.data->stamp);
        stream.file->adviseSequential();
    }
    // Read behind the bytes that did not fill a block last time.
    const auto& pieces = copy.data->pieces;
    const auto skipRead = [&] {
        while (stream.piece < pieces.size() && stream.readOfPiece == pieces[stream.piece].second) {
            ++stream.piece;
            stream.readOfPiece = 0;
        }
    };
    skipRead();
    if (stream.piece < pieces.size()) {
        const auto [offset, length] = pieces[stream.piece];
        const auto size = std::size_t(std::min<std::uint64_t>(length - stream.readOfPiece, kPiece - stream.held));
        stream.file->readExactly(reinterpret_cast<char*>(stream.buffer) + stream.held, size,
                                 offset + stream.readOfPiece);
        stream.readOfPiece += size;
        stream.held += size;
    }
    const std::size_t block = copy.cipher ? copy.cipher->blockSize() : 1;
    stream.whole = stream.held / block * block;
    skipRead();
    return stream.piece < pieces.size();
}

void PdfCopiesAside::writeRead(Stream& stream, bool allRead)
{
    Copy& copy = stream.copy;
    put(copy, stream.at, std::string_view(reinterpret_cast<const char*>(stream.buffer), stream.whole));
    stream.at += stream.whole;
    stream.held -= stream.whole;
    std::memmove(stream.buffer, stream.buffer + stream.whole, stream.held);
    stream.whole = 0;
    if (!allRead)
        return;
    if (!copy.cipher) {
        end(stream, nullptr);
        return;
    }
    std::string out;
    copy.cipher->update(reinterpret_cast<const char*>(stream.buffer), stream.held, out);
    copy.cipher->finish(out);
    put(copy, stream.at, out);
    end(stream, nullptr);
}

void PdfCopiesAside::end(Stream& stream, const std::exception_ptr& failure)
{
    const std::uint64_t unwritten =
        stream.copy.length > stream.copy.written ? stream.copy.length - stream.copy.written : 0;
    unsigned char* const buffer = stream.buffer;
    stream = Stream();
    stream.buffer = buffer;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        --m_busy;
        m_left -= unwritten;
        if (failure && !m_failure) {
            m_failure = failure;
            for (const Copy& dropped : m_waiting)
                m_left -= dropped.length;
            m_waiting.clear();
        }
    }
    m_changed.notify_all();
}

void PdfCopiesAside::put(Copy& copy, std::uint64_t at, std::string_view bytes)
{
    m_file.writeAt(at, bytes);
    copy.written += bytes.size();
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_left -= bytes.size();
    }
    m_changed.notify_all();
}
