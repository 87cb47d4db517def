/*
 * Reads a source file by offset and ties every later use of it to the state it had when opened.
 * The constructor records descriptor, size and stamp together; the reading methods all go through
 * one positional read, where a short count means the file ended early. Small reads share a window
 * kept in the object, so `read` changes state, while the bulk paths bypass it. When embedded data
 * is finally sent, the path is opened again and its stamp compared with the recorded one before
 * any byte goes out.
 */
#include "pdflib/PdfInputFile_p.h"

#include "pdflib/PdfDocument_p.h"
#include "pdflib/PdfFileGate_p.h"
#include "pdflib/PdfFileStamp_p.h"

#include <qpdf/Pipeline.hh>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

PdfInputFile::PdfInputFile(const std::string& path)
    : m_path(path)
{
    struct stat info {
    };
    m_fd = openRegular(path, &info);
    // The size stays fixed from here on: `read` clamps to it, so bytes appended later are not
    // returned by it.
    m_size = std::uint64_t(info.st_size);
    m_stamp = pdfFileStamp(info);
}

int PdfInputFile::openRegular(const std::string& path, struct stat* status)
{
    // Opened without waiting: a FIFO or a device would block open() itself
    // until another process comes, with no way to cancel.
    struct stat info {
    };
    std::string why;
    const int fd = pdfGatedOpen(path, info, why);
    if (fd < 0) {
        // A name whose bytes were not UTF-8 reaches us with U+FFFD in their
        // place: it names no file, and saying so beats "no such file".
        const bool mangled = why == std::strerror(ENOENT) && path.find("\xEF\xBF\xBD") != std::string::npos;
        pdfFail(PdfErrCannotOpenInput, PdfLibError::Category::InputOutput,
                "Cannot open \"" + path + "\": "
                    + (mangled ? std::string("its name is not valid UTF-8, so the file cannot be found by it") : why),
                path);
    }
    const bool regular = S_ISREG(info.st_mode);
    if (status)
        *status = info;
    // A file that is not regular gets -1 here, so the test below fails before F_SETFL is tried.
    // For a regular file O_NONBLOCK has served its purpose once the open is over and is cleared.
    const int flags = regular ? ::fcntl(fd, F_GETFL) : -1;
    if (!regular || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        // Closed before the throw, because the caller never receives the descriptor and a
        // constructor that throws runs no destructor.
        pdfGatedClose(path, fd);
        pdfFail(PdfErrCannotOpenInput, PdfLibError::Category::InputOutput,
                "Cannot open \"" + path + "\": it is not a regular file", path);
    }
    return fd;
}

PdfInputFile::~PdfInputFile()
{
    pdfGatedClose(m_path, m_fd);
}

std::size_t PdfInputFile::readAt(char* data, std::size_t length, std::uint64_t offset) const
{
    std::string why;
    const ssize_t got = pdfGatedRead(m_path, m_fd, data, length, offset, why);
    // A read its disk did not answer is no end of the file.
    if (got == kPdfGateRefused)
        pdfFail(PdfErrCannotOpenInput, PdfLibError::Category::InputOutput, "Cannot read \"" + m_path + "\": " + why,
                m_path);
    // Any other negative result counts as no bytes: `read` then returns less, and the callers that
    // need an exact count report a truncated file.
    return got < 0 ? 0 : std::size_t(got);
}

std::string PdfInputFile::read(std::uint64_t offset, std::size_t length)
{
    if (offset >= m_size)
        return {};
    // Compared by subtraction, since `offset + length` could wrap for a huge length; the check
    // above keeps the difference positive.
    if (length > m_size - offset)
        length = std::size_t(m_size - offset);
    const auto inWindow = [&] { return offset >= m_windowStart && offset + length <= m_windowStart + m_window.size(); };
    // Only requests of up to 1024 bytes refill the window. In a file of 10000 bytes, 100 bytes at
    // 9000 load the last 1000, and a following read at 9100 needs no disk access.
    if (!inWindow() && length <= WindowSize / 4) {
        // Not past the end the file had: a read there only finds the end.
        const std::size_t window = std::size_t(std::min<std::uint64_t>(WindowSize, m_size - offset));
        m_window.resize(window);
        // Cut to what really arrived, so that `inWindow` never vouches for bytes that were not
        // read.
        m_window.resize(readAt(m_window.data(), window, offset));
        m_windowStart = offset;
    }
    if (inWindow())
        return m_window.substr(std::size_t(offset - m_windowStart), length);
    // A larger read that begins in the window takes what the window holds
    // of it, so that nothing is read twice.
    std::string buffer(length, '\0');
    std::size_t held = 0;
    if (offset >= m_windowStart && offset < m_windowStart + m_window.size()) {
        // With a window over 0 to 4095, a read of 2000 bytes at 4000 takes 96 from it and the
        // other 1904 from the file at 4096.
        held = std::min(length, std::size_t(m_windowStart + m_window.size() - offset));
        std::memcpy(buffer.data(), m_window.data() + (offset - m_windowStart), held);
    }
    buffer.resize(held + readAt(buffer.data() + held, length - held, offset + held));
    return buffer;
}

void PdfInputFile::pipe(std::uint64_t offset, std::uint64_t length, Pipeline* out, std::string& scratch)
{
    const std::size_t piece = std::size_t(16) << 20;
    while (length > 0) {
        const std::size_t size = std::size_t(length < piece ? length : piece);
        if (scratch.size() < size)
            scratch.resize(size);
        // Checked before the write, so a short piece is never sent; pieces before it have already
        // gone out.
        if (readAt(scratch.data(), size, offset) != size)
            truncated();
        out->write(reinterpret_cast<const unsigned char*>(scratch.data()), size);
        offset += size;
        length -= size;
    }
}

void PdfInputFile::readExactly(char* data, std::size_t length, std::uint64_t offset) const
{
    if (readAt(data, length, offset) != length)
        truncated();
}

void PdfInputFile::adviseSequential() const
{
    // Only advice: a refusal changes nothing.
    (void)::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

void PdfInputFile::truncated() const
{
    pdfFail(PdfErrCannotOpenInput, PdfLibError::Category::InputOutput,
            "\"" + m_path + "\" became shorter after it was loaded", m_path);
}

std::string PdfInputFile::stampOf(const std::string& path)
{
    struct stat info {
    };
    std::string why;
    return pdfGatedStat(path, info, why) && S_ISREG(info.st_mode) ? pdfFileStamp(info) : std::string();
}

void PdfInputFile::requireUnchanged(const std::string& path, const std::string& stamp)
{
    const std::string now = stampOf(path);
    // An empty stamp means the file could not be examined, which counts as changed whatever
    // `stamp` holds.
    if (now.empty() || now != stamp)
        changed(path);
}

void PdfInputFile::changed(const std::string& path)
{
    pdfFail(PdfErrCannotOpenInput, PdfLibError::Category::InputOutput,
            "\"" + path + "\" was changed or removed after it was loaded", path);
}

std::unique_ptr<PdfInputFile> PdfInputFile::openUnchanged(const std::string& path, const std::string& stamp)
{
    std::unique_ptr<PdfInputFile> file;
    try {
        file = std::make_unique<PdfInputFile>(path);
    } catch (const PdfLibError&) {
        changed(path);
    }
    // The stamp belongs to the file just opened, and later reads use that same descriptor, so a
    // replacement at the path after this point does not affect them.
    if (file->stamp() != stamp)
        changed(path);
    return file;
}

std::shared_ptr<PdfFilePieces> PdfInputFile::wholeFile() const
{
    auto whole = std::make_shared<PdfFilePieces>();
    whole->path = m_path;
    whole->stamp = m_stamp;
    whole->pieces = {{0, m_size}};
    return whole;
}

std::uint64_t PdfFilePieces::length() const
{
    // Bytes in memory take precedence over `pieces`, the same choice `pipe` makes, so the length
    // matches what is sent.
    if (bytes)
        return bytes->size();
    std::uint64_t total = 0;
    for (const auto& piece : pieces)
        total += piece.second;
    return total;
}

std::function<void(Pipeline*)> PdfFilePieces::pipe(std::shared_ptr<const PdfFilePieces> data,
                                                   std::shared_ptr<std::string> scratch)
{
    // The function shares ownership of both objects, so it can run long after the load; each run
    // opens the file anew and closes it at the end.
    return [data = std::move(data), scratch = std::move(scratch)](Pipeline* out) {
        if (data->bytes) {
            out->write(reinterpret_cast<const unsigned char*>(data->bytes->data()), data->bytes->size());
            return;
        }
        const auto file = PdfInputFile::openUnchanged(data->path, data->stamp);
        for (const auto& [offset, length] : data->pieces)
            file->pipe(offset, length, out, *scratch);
    };
}
