#pragma once

// Copied stream data of an encrypted output (the bytes of image files),
// read, encrypted and written on worker threads: the writer reserves each
// copy's place in the output file and goes on, so that the streams of a
// batch of pages are encrypted side by side and writing an encrypted
// document takes little longer than copying the files.
//
// The writer waits for the copies (wait) before it counts a batch as
// written, so a source file is read completely by then, as it is without
// encryption.

#include "PdfEncryption_p.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class PdfOutputFile;
struct PdfFilePieces;

class PdfEncryptedCopies
{
public:
    explicit PdfEncryptedCopies(PdfOutputFile& file);
    // Drops the copies not begun, waits for those under way.
    ~PdfEncryptedCopies();
    PdfEncryptedCopies(const PdfEncryptedCopies&) = delete;
    PdfEncryptedCopies& operator=(const PdfEncryptedCopies&) = delete;

    // Queues the copy of `data` through `cipher` into the file at `offset`,
    // where `head` (what the cipher gave before any data: AES's
    // initialisation vector) goes first; the place must be reserved, of
    // the cipher's length. Blocks while many copies wait.
    void add(std::unique_ptr<PdfEncryption::Cipher> cipher, std::string head,
             std::shared_ptr<const PdfFilePieces> data, std::uint64_t offset);
    // Waits until every copy queued is written. Throws what the first
    // failing copy threw (a source file changed or unreadable: 1016; the
    // output unwritable: 1014); the copies after it are dropped.
    void wait();

private:
    struct Copy {
        std::unique_ptr<PdfEncryption::Cipher> cipher;
        std::string head;
        std::shared_ptr<const PdfFilePieces> data;
        std::uint64_t offset = 0;
    };
    void work();
    void write(Copy& copy);

    PdfOutputFile& m_file;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Copy> m_waiting;
    int m_busy = 0; // copies being written
    std::atomic<bool> m_stopping{false}; // a copy under way gives up too
    std::exception_ptr m_failure;
    std::vector<std::thread> m_threads; // started with the first copy
};
