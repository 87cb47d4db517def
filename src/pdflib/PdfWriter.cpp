#include "pdflib/PdfWriter_p.h"

#include "pdflib/PdfCancel_p.h"
#include "pdflib/PdfDocument_p.h"
#include "pdflib/PdfParameters_p.h"
#include "pdflib/PdfSecurity_p.h"
#include "platform/ReplaceTarget.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

constexpr const char* kTemporaryPrefix = ".";
constexpr const char* kTemporarySuffix = ".tmp";

[[noreturn]] void cannotCreate(const std::string& destination, const std::string& reason)
{
    PdfLibError error(PdfErrCannotCreate, PdfLibError::Category::InputOutput,
                      "Cannot create \"" + destination + "\": " + reason, std::string(), destination);
    error.setReason(reason);
    throw error;
}

[[noreturn]] void cannotCreate(const std::string& destination, int error)
{
    cannotCreate(destination, std::strerror(error));
}

// Why a write failed, in words that follow the destination's name.
std::string writeFailureReason(int error)
{
    switch (error) {
    case EACCES:
    case EPERM: return "you have no permission to put the file there";
    case EDQUOT: return "your disk quota on its disk is used up";
    case EROFS: return "its disk is read-only";
    case EFBIG: return "the file is larger than its disk can hold";
    case EIO: return "its disk reported an input/output error";
    default: return std::strerror(error);
    }
}

[[noreturn]] void cannotWrite(const std::string& destination, int error)
{
    PdfLibError failure(PdfErrCannotWrite, PdfLibError::Category::InputOutput,
                        "Cannot write \"" + destination + "\": " + std::strerror(error), std::string(), destination);
    // A full disk is told by the number alone; any other cause by its reason.
    if (error != ENOSPC)
        failure.setReason(writeFailureReason(error));
    throw failure;
}

std::string folderOf(const std::string& path)
{
    return FolderOfPath(path);
}

// The file a destination names, under the program's rule for links
// (ReplaceTarget.h).
std::string finalPath(const std::string& destination)
{
    std::string target;
    const ReplaceTargetError refused = ResolveReplaceTarget(destination, target);
    if (refused != ReplaceTargetError::None)
        cannotCreate(destination, ReplaceTargetErrorText(refused));
    return target;
}

bool unnamedFilesUnsupported(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// A file that holds this much or more is let go on a thread of its own.
constexpr std::uint64_t kLargeFile = std::uint64_t(64) << 20;

// Closes `fd`. The last close of a large unnamed or removed file frees its
// blocks, which on a busy disk (and where the file system discards freed
// blocks at once) takes seconds: a large one is closed on a thread of its
// own, so that the job that gave it up need not wait.
void letGo(int fd)
{
    struct stat info {
    };
    if (::fstat(fd, &info) == 0 && std::uint64_t(info.st_blocks) * 512 >= kLargeFile) {
        try {
            std::thread([fd] { ::close(fd); }).detach();
            return;
        } catch (const std::system_error&) {
            // No thread to be had: closed here.
        }
    }
    ::close(fd);
}

// `folder` unless the destination's name in it is a link, which is followed
// by the program's rule, by path.
const CTargetFolder* folderToUse(const CTargetFolder* folder, const std::string& destination)
{
    struct stat entry {
    };
    const std::string name = destination.substr(folderOf(destination).size());
    const bool link = folder && ::fstatat(folder->descriptor(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0
                      && S_ISLNK(entry.st_mode);
    return link ? nullptr : folder;
}

} // namespace

PdfOutputFile::PdfOutputFile(const std::string& destination, const CTargetFolder* given)
    : Pipeline("output file", nullptr)
    , m_destination(destination)
{
    // A name that ends in "/" names a folder, which nothing replaces.
    if (destination.ends_with('/'))
        cannotCreate(destination, "it names a folder");
    const CTargetFolder* folder = folderToUse(given, destination);
    m_target = folder ? destination : finalPath(destination);
    const std::string folderPath = folderOf(m_target).empty() ? std::string(".") : folderOf(m_target);
    const bool opened =
        folder ? m_folder.openIn(*folder, m_target.substr(folderOf(m_target).size())) : m_folder.open(m_target);
    if (!opened) {
        const int error = errno;
        checkFolder(folderPath);
        cannotCreate(m_destination, error);
    }
    struct stat target {
    };
    m_replacing = m_folder.statTarget(target) == 0;
    m_mode = m_replacing ? target.st_mode & 07777 : 0;
    // A file that replaces another never has more rights on the way than
    // the one it replaces: a private file stays private.
    m_fd = m_folder.createUnnamed(m_replacing ? m_mode & 0777 : 0666);
    const int error = errno;
    try {
        // A folder that made the file exists and is writable; one that did
        // not is asked why.
        if (m_fd < 0)
            checkFolder(folderPath);
        checkTarget(target);
        if (m_fd < 0)
            checkTrialFile(error);
    } catch (...) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        throw;
    }
}

void PdfOutputFile::checkFolder(const std::string& folder) const
{
    if (m_folder.isOpen()) {
        // Asked of the folder that is open, not of what its path names now.
        if (m_folder.checkWritable() != 0)
            cannotCreate(m_destination, errno == EACCES || errno == EPERM ? std::string("its folder is not writable")
                                                                          : std::string(std::strerror(errno)));
        return;
    }
    struct stat info {
    };
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        cannotCreate(m_destination, "its folder does not exist");
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        cannotCreate(m_destination, "its folder is not writable");
}

void PdfOutputFile::checkTarget(const struct stat& target) const
{
    if (m_replacing && S_ISDIR(target.st_mode))
        cannotCreate(m_destination, "it is a folder");
    if (m_replacing && !S_ISREG(target.st_mode))
        cannotCreate(m_destination, "it is not a regular file");
    if (m_replacing && m_folder.accessTarget(W_OK) != 0)
        cannotCreate(m_destination, "the file is read-only");
    // A name or path the folder cannot take fails now, not after the job;
    // so does a path with no room for the temporary name.
    const long nameMax = m_folder.nameMax();
    const size_t nameLength = m_folder.targetName().size();
    const size_t temporaryLength =
        folderOf(m_target).size() + CTargetFolder::temporaryNameLength(kTemporaryPrefix, kTemporarySuffix);
    if ((nameMax > 0 && nameLength > size_t(nameMax)) || m_target.size() >= PATH_MAX || temporaryLength >= PATH_MAX)
        cannotCreate(m_destination, ENAMETOOLONG);
}

void PdfOutputFile::checkTrialFile(int unnamedError) const
{
    if (!unnamedFilesUnsupported(unnamedError))
        cannotCreate(m_destination, unnamedError);
    // Where the folder cannot hold an unnamed file, one made and removed at
    // once shows that it takes a temporary file; the real one is made when
    // the first bytes are written.
    std::string trial;
    const int fd = m_folder.createTemporary(kTemporaryPrefix, kTemporarySuffix, 0600, trial);
    if (fd < 0)
        cannotCreate(m_destination, errno);
    ::close(fd);
    m_folder.remove(trial);
}

PdfOutputFile::~PdfOutputFile()
{
    m_folder.remove(m_temporary);
    if (m_fd >= 0)
        letGo(m_fd);
}

void PdfOutputFile::write(unsigned char const* data, size_t length)
{
    if (m_buffer.size() + length > BufferSize)
        flush();
    if (length >= BufferSize)
        writeAll(reinterpret_cast<const char*>(data), length);
    else
        m_buffer.append(reinterpret_cast<const char*>(data), length);
}

void PdfOutputFile::truncate(std::uint64_t size)
{
    flush();
    const int fd = openFile();
    // Cutting gigabytes off waits for the disk to take back every block; a
    // small part kept is copied into a new file instead, and the old one is
    // let go on the side.
    struct stat info {
    };
    if (size <= StartOverKept && ::fstat(fd, &info) == 0 && std::uint64_t(info.st_blocks) * 512 >= size + kLargeFile
        && startOver(size))
        return;
    if (::ftruncate(fd, off_t(size)) != 0 || ::lseek(fd, off_t(size), SEEK_SET) != off_t(size))
        cannotWrite(m_destination, errno);
}

bool PdfOutputFile::startOver(std::uint64_t size)
{
    const mode_t mode = m_replacing ? m_mode & 0777 : 0666;
    std::string temporary;
    const int fd = m_temporary.empty() ? m_folder.createUnnamed(mode)
                                       : m_folder.createTemporary(kTemporaryPrefix, kTemporarySuffix, mode, temporary);
    if (fd < 0)
        return false;
    std::uint64_t done = 0;
    std::string buffer;
    while (done < size) {
        off_t from = off_t(done);
        ssize_t copied = ::copy_file_range(m_fd, &from, fd, nullptr, std::size_t(size - done), 0);
        if (copied < 0 && errno != EINTR) {
            // Copied through memory where the system cannot copy.
            buffer.resize(std::size_t(std::min<std::uint64_t>(size - done, CopyBufferSize)));
            copied = ::pread(m_fd, buffer.data(), buffer.size(), off_t(done));
            if (copied > 0 && ::write(fd, buffer.data(), std::size_t(copied)) != copied)
                copied = -1;
        }
        if (copied == 0 || (copied < 0 && errno != EINTR))
            break;
        if (copied > 0)
            done += std::uint64_t(copied);
    }
    if (done != size) {
        ::close(fd);
        m_folder.remove(temporary);
        return false;
    }
    m_folder.remove(m_temporary);
    letGo(m_fd);
    m_fd = fd;
    m_temporary = temporary;
    return true;
}

void PdfOutputFile::patch(std::uint64_t offset, std::string_view bytes)
{
    flush();
    if (::pwrite(openFile(), bytes.data(), bytes.size(), off_t(offset)) != ssize_t(bytes.size()))
        cannotWrite(m_destination, errno ? errno : ENOSPC);
}

std::uint64_t PdfOutputFile::reserve(std::uint64_t length)
{
    flush();
    const int fd = openFile();
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (at < 0 || ::lseek(fd, off_t(length), SEEK_CUR) < 0)
        cannotWrite(m_destination, errno);
    return std::uint64_t(at);
}

void PdfOutputFile::writeAt(std::uint64_t offset, std::string_view bytes) const
{
    while (!bytes.empty()) {
        const ssize_t written = ::pwrite(m_fd, bytes.data(), bytes.size(), off_t(offset));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            cannotWrite(m_destination, written < 0 ? errno : ENOSPC);
        bytes.remove_prefix(size_t(written));
        offset += std::uint64_t(written);
    }
}

void PdfOutputFile::complete()
{
    flush();
    const int fd = openFile();
    if (m_replacing && (CTargetFolder::setMode(fd, m_mode) != 0 || ::fdatasync(fd) != 0))
        cannotWrite(m_destination, errno);
    m_synced = m_replacing;
    if (m_temporary.empty() && m_folder.nameUnnamed(fd, kTemporaryPrefix, kTemporarySuffix, m_temporary) != 0)
        cannotCreate(m_destination, errno);
    m_completed = true;
}

void PdfOutputFile::commit()
{
    if (!m_completed)
        complete();
    const int closed = ::close(m_fd);
    m_fd = -1;
    if (closed != 0)
        cannotWrite(m_destination, errno);
    // Each new name comes from the caller's own bounded search or its user.
    constexpr int kNameTries = 1000;
    for (int tries = 0; placeFile() != 0; ++tries) {
        if (errno != EEXIST || m_replace || !m_nameTaken || tries == kNameTries)
            cannotWrite(m_destination, errno);
        takeNextName();
    }
    m_temporary.clear();
}

int PdfOutputFile::placeFile()
{
    if (m_replace) {
        // What replaces a file is on the disk before the old one goes, also
        // when the name was taken only while this one was written.
        if (!m_synced && m_folder.holds(m_folder.targetName()))
            syncTemporary();
        return m_folder.replaceTarget(m_temporary);
    }
    const NoReplaceRenameResult placed = m_folder.placeTarget(m_temporary);
    if (placed.oldNameKept)
        temporaryKept(placed.oldNameKept);
    errno = placed.error;
    return placed.placed() ? 0 : -1;
}

void PdfOutputFile::syncTemporary()
{
    const int fd = ::openat(m_folder.descriptor(), m_temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fdatasync(fd) == 0;
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    if (!synced)
        cannotWrite(m_destination, error);
    m_synced = true;
}

void PdfOutputFile::temporaryKept(int error)
{
    // The document is in place; its temporary name is a second name of it,
    // which the destructor tries once more to remove.
    PdfLibError failure(PdfErrCannotWrite, PdfLibError::Category::InputOutput,
                        "\"" + m_destination + "\" was written, but its temporary file \"" + m_temporary
                            + "\" could not be removed: " + std::strerror(error),
                        std::string(), m_destination);
    failure.setReason("it was written, but its temporary file \"" + m_temporary
                      + "\" beside it, a second name of the same file, could not be removed (" + std::strerror(error)
                      + ")");
    throw failure;
}

void PdfOutputFile::takeNextName()
{
    const std::string next = m_nameTaken(m_folder.targetName(), m_replace);
    if (next.empty() || next.find('/') != std::string::npos) {
        PdfLibError error(PdfErrNameTaken, PdfLibError::Category::InputOutput,
                          "\"" + m_destination + "\" was made by another program while it was written", std::string(),
                          m_destination);
        error.setReason("another file took its name while it was written");
        throw error;
    }
    m_folder.setTargetName(next);
    m_destination = folderOf(m_destination) + next;
}

int PdfOutputFile::openFile()
{
    if (m_fd >= 0)
        return m_fd;
    m_fd =
        m_folder.createTemporary(kTemporaryPrefix, kTemporarySuffix, m_replacing ? m_mode & 0777 : 0666, m_temporary);
    if (m_fd < 0)
        cannotCreate(m_destination, errno);
    return m_fd;
}

void PdfOutputFile::flush()
{
    writeAll(m_buffer.data(), m_buffer.size());
    m_buffer.clear();
}

void PdfOutputFile::writeAll(const char* data, size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(openFile(), data, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            cannotWrite(m_destination, written < 0 ? errno : ENOSPC);
        data += written;
        length -= size_t(written);
    }
}

void pdfWriteDocument(QPDF& pdf, const std::string& destination, const PdfParameters& parameters, bool linearize,
                      const std::string& minimumVersion, const std::function<void()>& beforeCommit,
                      const std::function<void(int)>& progress)
{
    PdfOutputFile file(destination);
    pdfWriteDocument(pdf, file, parameters, linearize, minimumVersion, beforeCommit, progress);
}

namespace {

// The writer's progress goes to the caller, and each step asks whether to
// stop: qpdf lets the exception through and writes no more.
class ProgressAndCancel : public QPDFWriter::ProgressReporter
{
public:
    explicit ProgressAndCancel(const std::function<void(int)>& progress)
        : m_progress(progress)
    {
    }
    void reportProgress(int percent) override
    {
        pdfCheckCancelled(0);
        if (m_progress)
            m_progress(percent);
    }

private:
    const std::function<void(int)>& m_progress;
};

} // namespace

void pdfWriteDocument(QPDF& pdf, PdfOutputFile& file, const PdfParameters& parameters, bool linearize,
                      const std::string& minimumVersion, const std::function<void()>& beforeCommit,
                      const std::function<void(int)>& progress)
{
    QPDFWriter writer(pdf);
    // One object's data can be large: the bytes ask too.
    PdfCancelPipeline checked(&file);
    writer.setOutputPipeline(&checked);
    writer.registerProgressReporter(std::make_shared<ProgressAndCancel>(progress));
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
    file.complete();
    beforeCommit();
    file.commit();
}
