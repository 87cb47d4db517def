#include "PdfInputFile_p.h"

#include "PdfDocument_p.h"
#include "PdfFileStamp_p.h"

#include <qpdf/Pipeline.hh>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

PdfInputFile::PdfInputFile(const std::string& path)
    : m_path(path)
{
    const int fd = openRegular(path);
    m_file = ::fdopen(fd, "rb");
    struct stat info {
    };
    if (!m_file || fstat(fd, &info) != 0) {
        const std::string reason = std::strerror(errno);
        if (m_file)
            std::fclose(m_file);
        else
            ::close(fd);
        m_file = nullptr;
        pdfFail(PdfErrCannotOpenInput, PdfLibError::Category::InputOutput, "Cannot open \"" + path + "\": " + reason,
                path);
    }
    m_size = std::uint64_t(info.st_size);
    m_stamp = pdfFileStamp(info);
    // Reads are by offset and sized by the caller; a buffer as large as
    // the file system's block would read what nobody asked for at every seek.
    std::setvbuf(m_file, nullptr, _IONBF, 0);
}

int PdfInputFile::openRegular(const std::string& path)
{
    // Opened without waiting: a FIFO or a device would block open() itself
    // until another process comes, with no way to cancel.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        // A name whose bytes were not UTF-8 reaches us with U+FFFD in their
        // place: it names no file, and saying so beats "no such file".
        const bool mangled = error == ENOENT && path.find("\xEF\xBF\xBD") != std::string::npos;
        pdfFail(PdfErrCannotOpenInput, PdfLibError::Category::InputOutput,
                "Cannot open \"" + path + "\": "
                    + (mangled ? std::string("its name is not valid UTF-8, so the file cannot be found by it")
                               : std::string(std::strerror(error))),
                path);
    }
    struct stat info {
    };
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    const int flags = regular ? ::fcntl(fd, F_GETFL) : -1;
    if (!regular || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        pdfFail(PdfErrCannotOpenInput, PdfLibError::Category::InputOutput,
                "Cannot open \"" + path + "\": it is not a regular file", path);
    }
    return fd;
}

PdfInputFile::~PdfInputFile()
{
    if (m_file)
        std::fclose(m_file);
}

std::string PdfInputFile::read(std::uint64_t offset, std::size_t length)
{
    if (offset >= m_size)
        return {};
    if (length > m_size - offset)
        length = std::size_t(m_size - offset);
    std::string buffer(length, '\0');
    if (fseeko(m_file, off_t(offset), SEEK_SET) != 0)
        return {};
    buffer.resize(std::fread(buffer.data(), 1, length, m_file));
    return buffer;
}

void PdfInputFile::pipe(std::uint64_t offset, std::uint64_t length, Pipeline* out, std::string& scratch)
{
    const std::size_t piece = std::size_t(16) << 20;
    while (length > 0) {
        const std::size_t size = std::size_t(length < piece ? length : piece);
        if (scratch.size() < size)
            scratch.resize(size);
        if (fseeko(m_file, off_t(offset), SEEK_SET) != 0 || std::fread(scratch.data(), 1, size, m_file) != size)
            truncated();
        out->write(reinterpret_cast<const unsigned char*>(scratch.data()), size);
        offset += size;
        length -= size;
    }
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
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? pdfFileStamp(info) : std::string();
}

void PdfInputFile::requireUnchanged(const std::string& path, const std::string& stamp)
{
    const std::string now = stampOf(path);
    if (now.empty() || now != stamp)
        pdfFail(PdfErrCannotOpenInput, PdfLibError::Category::InputOutput,
                "\"" + path + "\" was changed or removed after it was loaded", path);
}

std::function<void(Pipeline*)> PdfInputFile::wholeFileData(std::shared_ptr<std::string> scratch) const
{
    return [path = m_path, stamp = m_stamp, size = m_size, scratch = std::move(scratch)](Pipeline* out) {
        requireUnchanged(path, stamp);
        PdfInputFile(path).pipe(0, size, out, *scratch);
    };
}
