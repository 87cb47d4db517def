/*
 * Serves qpdf's reads from a file that may be closed and reopened between any two of them. Small
 * reads and line searches go through loadBlock, which keeps one aligned block; large ones go
 * straight to readAt. Both reach openFile, which reopens the file if needed, checks that it is
 * still the same one and reports the use to the pool. The pool in turn closes the file read
 * longest ago, so position, size and identity live in the object and outlast the descriptor.
 */
#include "pdflib/PdfSourceFile_p.h"

#include "pdflib/PdfCancel_p.h"
#include "pdflib/PdfFileGate_p.h"
#include "pdflib/PdfFileStamp_p.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

PdfOpenFiles::~PdfOpenFiles()
{
    // setPool(nullptr) calls forget, which removes the front entry and so ends the loop. The files
    // stay open and merely lose their pool.
    while (!m_open.empty())
        m_open.front()->setPool(nullptr);
}

void PdfOpenFiles::used(PdfSourceFile* file)
{
    if (file->m_inPool) {
        // splice moves the node without invalidating m_poolEntry, so the stored iterator stays
        // good for forget.
        m_open.splice(m_open.begin(), m_open, file->m_poolEntry);
    } else {
        m_open.push_front(file);
        file->m_poolEntry = m_open.begin();
        file->m_inPool = true;
    }
    // closeFile takes the file off the list through forget, which is what shortens it. With a
    // limit of 32, opening a 33rd file closes the one at the back. The limit must be at least 1,
    // or the file just put in front would be closed before its read.
    while (m_open.size() > m_limit)
        m_open.back()->closeFile();
}

void PdfOpenFiles::forget(PdfSourceFile* file)
{
    if (!file->m_inPool)
        return;
    m_open.erase(file->m_poolEntry);
    file->m_inPool = false;
}

PdfSourceFile::PdfSourceFile(std::string path)
    : m_path(std::move(path))
{
}

PdfSourceFile::~PdfSourceFile()
{
    closeFile();
}

void PdfSourceFile::setPool(PdfOpenFiles* pool)
{
    if (pool == m_pool)
        return;
    // Must come before m_pool changes, since m_poolEntry belongs to the old pool's list. A closed
    // file joins the new list only when openFile next runs.
    if (m_pool)
        m_pool->forget(this);
    m_pool = pool;
    if (m_pool && m_fd >= 0)
        m_pool->used(this);
}

void PdfSourceFile::closeFile()
{
    if (m_pool)
        m_pool->forget(this);
    pdfGatedClose(m_path, m_fd);
    m_fd = -1;
    // A closed file keeps no block: a job of thousands of sources holds
    // the blocks of the open ones only.
    std::vector<char>().swap(m_block);
}

void PdfSourceFile::openFile()
{
    if (m_fd < 0) {
        // Not blocking in open(): a FIFO put in the file's place would hang.
        struct stat info {
        };
        std::string why;
        m_fd = pdfGatedOpen(m_path, info, why);
        if (m_fd < 0)
            fail(why);
        if (!S_ISREG(info.st_mode))
            fail("it is not a regular file");
        const std::string identity = pdfFileStamp(info);
        // A negative size means the file was never opened. The first open fixes size and identity,
        // and each later one must match them.
        if (m_size < 0) {
            m_size = qpdf_offset_t(info.st_size);
            m_identity = identity;
        } else if (identity != m_identity) {
            fail("it was changed or replaced while it was being read");
        }
    }
    // Done even when the file was already open, to move it to the front of the pool's list.
    if (m_pool)
        m_pool->used(this);
}

void PdfSourceFile::fail(const std::string& reason)
{
    // Closing also empties the block, so a failed read leaves no half-filled block behind.
    // m_failure keeps the first reason, while the exception carries the current one.
    closeFile();
    if (m_failure.empty())
        m_failure = reason;
    throw std::runtime_error("cannot read \"" + m_path + "\": " + reason);
}

qpdf_offset_t PdfSourceFile::size()
{
    if (m_size < 0)
        openFile();
    return m_size;
}

std::size_t PdfSourceFile::readAt(qpdf_offset_t offset, char* buffer, std::size_t length)
{
    openFile();
    std::string why;
    const ssize_t got = pdfGatedRead(m_path, m_fd, buffer, length, std::uint64_t(offset), why);
    if (got < 0)
        fail(why);
    return std::size_t(got);
}

bool PdfSourceFile::loadBlock(qpdf_offset_t offset)
{
    // Offset 70000 gives start 65536. In a file of 100000 bytes that block holds 34464 bytes, so
    // offset 99999 is inside it and 100000 returns false.
    const qpdf_offset_t start = offset - offset % qpdf_offset_t(BlockSize);
    if (!m_block.empty() && start == m_blockStart)
        return offset < m_blockStart + qpdf_offset_t(m_block.size());
    // Parsing a large or damaged file reads block after block.
    pdfCheckCancelled(BlockSize);
    m_block.resize(BlockSize);
    // Shrinks the block to the bytes actually read; its size then marks the end of the file.
    m_block.resize(readAt(start, m_block.data(), BlockSize));
    m_blockStart = start;
    return offset < m_blockStart + qpdf_offset_t(m_block.size());
}

std::size_t PdfSourceFile::read(char* buffer, std::size_t length)
{
    // qpdf asks an input source for the offset where its last read began.
    last_offset = m_position;
    std::size_t done = 0;
    // A read of 100 bytes at 65500 takes 36 from the first block and 64 from the next.
    while (done < length) {
        // Large reads (stream data) go straight to the caller's buffer.
        if (length - done >= BlockSize) {
            pdfCheckCancelled(length - done);
            const std::size_t got = readAt(m_position, buffer + done, length - done);
            done += got;
            m_position += qpdf_offset_t(got);
            break;
        }
        if (!loadBlock(m_position))
            break;
        const std::size_t inBlock = std::size_t(m_position - m_blockStart);
        const std::size_t count = std::min(length - done, m_block.size() - inBlock);
        std::memcpy(buffer + done, m_block.data() + inBlock, count);
        done += count;
        m_position += qpdf_offset_t(count);
    }
    return done;
}

void PdfSourceFile::seek(qpdf_offset_t offset, int whence)
{
    qpdf_offset_t target = offset;
    if (whence == SEEK_CUR)
        target += m_position;
    else if (whence == SEEK_END)
        target += size();
    // A target past the end is accepted, and reads there return 0 bytes. A negative one throws and
    // leaves the position as it was.
    if (target < 0)
        throw std::runtime_error("seek before the start of \"" + m_path + "\"");
    m_position = target;
}

// The character is not needed: the file still holds it, so stepping back is enough.
void PdfSourceFile::unreadCh(char)
{
    if (m_position > 0)
        --m_position;
}

// Returns the offset of the first line-end character and leaves the position after the whole run
// of them. For "ab\r\ncd" read from 0 it returns 2 and stops at 4. Without a line end, both are
// the end of the file.
qpdf_offset_t PdfSourceFile::findAndSkipNextEOL()
{
    const auto isEol = [](char c) { return c == '\r' || c == '\n'; };
    qpdf_offset_t eol = -1;
    while (loadBlock(m_position)) {
        const char* begin = m_block.data() + (m_position - m_blockStart);
        const char* end = m_block.data() + m_block.size();
        const char* at = eol < 0 ? std::find_if(begin, end, isEol) : begin;
        if (eol < 0 && at != end)
            eol = m_blockStart + (at - m_block.data());
        if (eol >= 0) {
            const char* next = std::find_if_not(at, end, isEol);
            m_position = m_blockStart + (next - m_block.data());
            // A run that reaches the end of the block may go on in the next one, where `eol` is
            // already set and only the skipping continues.
            if (next != end)
                return eol;
        } else {
            m_position = m_blockStart + qpdf_offset_t(m_block.size());
        }
    }
    return eol < 0 ? m_position : eol;
}
