#include "PdfEncryptedCopies_p.h"

#include "PdfInputFile_p.h"
#include "PdfWriter_p.h"

#include <algorithm>

namespace {

// Threads that encrypt: AES through the crypto provider goes a block at a
// time, several times slower than copying; a few side by side keep up with
// the disk without taking the machine.
constexpr unsigned kWorkers = 3;
// Copies waiting at most; each holds only its description.
constexpr std::size_t kQueued = 16;
// Bytes read and encrypted at a time by each thread.
constexpr std::size_t kPiece = 256u << 10;

// Thrown inside a copy given up because the document is.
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

void PdfEncryptedCopies::add(std::unique_ptr<PdfEncryption::Cipher> cipher, std::string head,
                             std::shared_ptr<const PdfFilePieces> data, std::uint64_t offset)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_threads.empty()) {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < std::min(kWorkers, cores); ++i)
            m_threads.emplace_back([this] { work(); });
    }
    m_changed.wait(lock, [this] { return m_waiting.size() < kQueued || m_failure; });
    if (m_failure)
        return; // wait() reports it
    m_waiting.push_back(Copy{std::move(cipher), std::move(head), std::move(data), offset});
    lock.unlock();
    m_changed.notify_all();
}

void PdfEncryptedCopies::wait()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return (m_waiting.empty() && m_busy == 0) || (m_failure && m_busy == 0); });
    if (m_failure) {
        m_waiting.clear();
        std::rethrow_exception(m_failure);
    }
}

void PdfEncryptedCopies::work()
{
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
            write(copy);
        } catch (...) {
            failure = std::current_exception();
        }
        copy = Copy();
        lock.lock();
        --m_busy;
        if (failure && !m_failure) {
            m_failure = failure;
            m_waiting.clear();
        }
        m_changed.notify_all();
    }
}

void PdfEncryptedCopies::write(Copy& copy)
{
    std::uint64_t at = copy.offset;
    m_file.writeAt(at, copy.head);
    at += copy.head.size();
    std::string out;
    const auto encrypt = [&](const std::string& piece) {
        if (m_stopping)
            throw Abandoned();
        out.clear();
        copy.cipher->update(piece.data(), piece.size(), out);
        m_file.writeAt(at, out);
        at += out.size();
    };
    const auto file = PdfInputFile::openUnchanged(copy.data->path, copy.data->stamp);
    for (const auto& [offset, length] : copy.data->pieces)
        file->copy(offset, length, encrypt, kPiece);
    out.clear();
    copy.cipher->finish(out);
    m_file.writeAt(at, out);
}
