#pragma once

// Copied stream data (the bytes of image files), read, encrypted where the
// document is, and written on worker threads: the writer reserves each
// copy's place in the output file and goes on with the next pages, so that
// the streams of several pages are copied side by side, while the pages
// after them are made, and writing a document of photos takes little
// longer than reading the files.
//
// The writer lets at most a few megabytes of copies wait behind a page it
// has written (drainTo), so that giving up a later page, which waits for
// them, takes a fraction of a second; it waits for all of them (wait)
// before the document's end is written.

#include "pdflib/PdfEncryption_p.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class PdfInputFile;
class PdfOutputFile;
struct PdfFilePieces;

class PdfCopiesAside
{
public:
    explicit PdfCopiesAside(PdfOutputFile& file);
    // Drops the copies not begun, waits for those under way.
    ~PdfCopiesAside();
    PdfCopiesAside(const PdfCopiesAside&) = delete;
    PdfCopiesAside& operator=(const PdfCopiesAside&) = delete;

    // Queues the copy of `data` through `cipher` (none: the bytes as they
    // are) into the file at `offset`, where `head` (what the cipher gave
    // before any data: AES's initialisation vector) goes first; the place
    // must be reserved, `length` bytes (the head and the data, encrypted
    // or not). Blocks while many copies wait; a cancel asked meanwhile
    // throws the cancel error and the copy is not queued.
    void add(std::unique_ptr<PdfEncryption::Cipher> cipher, std::string head, std::shared_ptr<const PdfFilePieces> data,
             std::uint64_t offset, std::uint64_t length);
    // Waits until at most `bytes` of the copies queued are left to write.
    // Throws the cancel error when a cancel is asked meanwhile (the bytes
    // written count as the call's work), and what the first failing copy
    // threw (a source file changed or unreadable: 1016; the output
    // unwritable: 1014); the copies after a failure are dropped.
    void drainTo(std::uint64_t bytes);
    // Waits until every copy queued is written; throws as drainTo does.
    void wait() { drainTo(0); }
    // Drops the copies into the file at `offset` or beyond (those of pages
    // given up: the file is cut there next) and waits for the others. Never
    // throws: a failure is kept for the next wait.
    void abandonFrom(std::uint64_t offset);

private:
    struct Copy {
        std::unique_ptr<PdfEncryption::Cipher> cipher;
        std::string head;
        std::shared_ptr<const PdfFilePieces> data;
        std::uint64_t offset = 0;
        std::uint64_t length = 0;
        std::uint64_t written = 0; // of length, counted off m_left
    };
    // A copy under way on a worker thread, in a buffer of the thread's.
    struct Stream {
        Copy copy;
        unsigned char* buffer = nullptr;
        std::unique_ptr<PdfInputFile> file; // open once the head is written
        std::size_t piece = 0; // of the copy's pieces, the one read next
        std::uint64_t readOfPiece = 0;
        std::uint64_t at = 0; // where the next encrypted bytes go
        std::size_t held = 0; // bytes at the buffer's start, read and not yet written
        std::size_t whole = 0; // of them, those that fill blocks: encrypted and written next
        bool active = false;
    };
    void work();
    // Takes a copy waiting into `stream` (the lock held); false when none waits.
    bool take(Stream& stream);
    // Reads the stream's next piece; false once its data is all read.
    bool read(Stream& stream);
    // Writes the blocks read (encrypted, where the copy has a cipher); once
    // all is read, the rest, and ends the copy.
    void writeRead(Stream& stream, bool allRead);
    // Ends the stream's copy: written, given up or failed with `failure`.
    void end(Stream& stream, const std::exception_ptr& failure);
    // Writes `bytes` of `copy` at `at`, counting them off what is left.
    void put(Copy& copy, std::uint64_t at, std::string_view bytes);
    // Waits on m_changed for at most a tick, then asks for a cancel with
    // the bytes written since the last ask as the work done.
    void waitTick(std::unique_lock<std::mutex>& lock, std::uint64_t& leftBefore);

    PdfOutputFile& m_file;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Copy> m_waiting;
    int m_busy = 0; // copies being written (taken from m_waiting)
    std::uint64_t m_left = 0; // bytes of the copies queued and under way not yet written
    std::atomic<bool> m_stopping{false}; // every copy under way gives up too
    // Copies at or beyond this offset give up (abandonFrom).
    std::atomic<std::uint64_t> m_abandonFrom{UINT64_MAX};
    std::exception_ptr m_failure;
    std::vector<std::thread> m_threads; // started with the first copy
};
