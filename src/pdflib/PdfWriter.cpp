#include "PdfWriter_p.h"

#include "PdfDocument_p.h"
#include "PdfParameters_p.h"
#include "PdfSecurity_p.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <QString>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void cannotCreate(const std::string& destination, const QString& reason)
{
    pdfFail(PdfErrCannotCreate, PdfLibError::Category::InputOutput,
            "Cannot create \"" + destination + "\": " + reason.toStdString(), destination);
}

[[noreturn]] void cannotWrite(const std::string& destination, int error)
{
    pdfFail(PdfErrCannotWrite, PdfLibError::Category::InputOutput,
            "Cannot write \"" + destination + "\": " + std::strerror(error), destination);
}

// The file a destination names: the target of a symbolic link, so that the
// link stays and the file it points to gets the new content.
std::string finalPath(const std::string& destination)
{
    struct stat info {};
    if (::lstat(destination.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return destination;
    char resolved[PATH_MAX];
    return ::realpath(destination.c_str(), resolved) ? std::string(resolved) : destination;
}

// The output as a temporary file beside the destination, renamed over it
// when complete. Only a file that replaces an existing one is synced to the
// disk before the rename: a crash then leaves the old content or the new,
// never an empty file in its place. A new file costs what a plain file does.
class OutputFile : public Pipeline
{
public:
    explicit OutputFile(const std::string& destination)
        : Pipeline("output file", nullptr), m_destination(destination), m_target(finalPath(destination))
    {
        struct stat existing {};
        m_replacing = ::stat(m_target.c_str(), &existing) == 0;
        m_mode = existing.st_mode & 07777;
        createTemporary();
        m_buffer.reserve(BufferSize);
    }
    ~OutputFile() override { discard(); }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void write(unsigned char const* data, size_t length) override
    {
        if (m_buffer.size() + length > BufferSize)
            flush();
        if (length >= BufferSize)
            writeAll(reinterpret_cast<const char*>(data), length);
        else
            m_buffer.append(reinterpret_cast<const char*>(data), length);
    }
    void finish() override {}

    void commit()
    {
        flush();
        if (m_replacing && (::fchmod(m_fd, m_mode) != 0 || ::fdatasync(m_fd) != 0))
            cannotWrite(m_destination, errno);
        const int closed = ::close(m_fd);
        m_fd = -1;
        if (closed != 0 || ::rename(m_temporary.c_str(), m_target.c_str()) != 0)
            cannotWrite(m_destination, errno);
        m_temporary.clear();
    }

private:
    static constexpr size_t BufferSize = 64 * 1024;

    void createTemporary()
    {
        const size_t slash = m_target.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string() : m_target.substr(0, slash + 1);
        const std::string name = slash == std::string::npos ? m_target : m_target.substr(slash + 1);
        static std::atomic<unsigned> counter{std::random_device{}()};
        for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
            m_temporary = folder + "." + name + "." + std::to_string(::getpid()) + "-"
                + std::to_string(counter.fetch_add(7919)) + ".part";
            // 0666 and the user's umask, as any new file gets.
            m_fd = ::open(m_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (m_fd < 0 && errno != EEXIST)
                break;
        }
        if (m_fd < 0) {
            const int error = errno;
            m_temporary.clear();
            cannotCreate(m_destination, QString::fromLocal8Bit(std::strerror(error)));
        }
    }

    void flush()
    {
        writeAll(m_buffer.data(), m_buffer.size());
        m_buffer.clear();
    }

    void writeAll(const char* data, size_t length)
    {
        while (length > 0) {
            const ssize_t written = ::write(m_fd, data, length);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                cannotWrite(m_destination, written < 0 ? errno : ENOSPC);
            data += written;
            length -= size_t(written);
        }
    }

    void discard()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        if (!m_temporary.empty())
            ::unlink(m_temporary.c_str());
        m_temporary.clear();
    }

    std::string m_destination;
    std::string m_target;
    std::string m_temporary;
    std::string m_buffer;
    int m_fd = -1;
    bool m_replacing = false;
    mode_t m_mode = 0;
};

} // namespace

void pdfCheckDestination(const std::string& destination)
{
    const std::string target = finalPath(destination);
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        cannotCreate(destination, QStringLiteral("its folder does not exist"));
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        cannotCreate(destination, QStringLiteral("its folder is not writable"));
    if (::stat(target.c_str(), &info) != 0)
        return;
    if (!S_ISREG(info.st_mode))
        cannotCreate(destination, QStringLiteral("it is not a regular file"));
    if (::access(target.c_str(), W_OK) != 0)
        cannotCreate(destination, QStringLiteral("the file is read-only"));
}

void pdfWriteDocument(QPDF& pdf, const std::string& destination, const PdfParameters& parameters,
                      bool linearize, const std::string& minimumVersion, const std::function<void()>& beforeCommit)
{
    OutputFile file(destination);
    QPDFWriter writer(pdf);
    writer.setOutputPipeline(&file);
    writer.setMinimumPDFVersion(parameters.compatibilityText());
    if (!minimumVersion.empty())
        writer.setMinimumPDFVersion(minimumVersion);
    if (parameters.deterministic) {
        writer.setStaticID(true);
        writer.setStaticAesIV(true);
    }
    pdfApplySecurity(writer, parameters);
    writer.setLinearization(linearize);
    writer.write();
    beforeCommit();
    file.commit();
}
