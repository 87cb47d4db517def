#pragma once

// A source file read by offset, and a check that it is unchanged when the
// document is written long after the file was loaded.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class Pipeline;
struct stat;

// Stream data embedded as a file holds it: `pieces` of the file at `path`
// as it was when loaded (`stamp`), joined; or, when the load read them
// already, those bytes themselves in `bytes`. The document's writer copies
// them into the output as they stand, file to file, without a pipeline.
struct PdfFilePieces {
    std::string path;
    std::string stamp;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> pieces; // offset, length
    std::optional<std::string> bytes;

    std::uint64_t length() const;
    // The bytes sent to a pipeline: `bytes`, or the pieces read from the
    // file (checked unchanged first) into `scratch` one at a time.
    static std::function<void(Pipeline*)> pipe(std::shared_ptr<const PdfFilePieces> data,
                                               std::shared_ptr<std::string> scratch);
};

class PdfInputFile
{
public:
    // Opens `path` (UTF-8) for reading; throws PdfErrCannotOpenInput.
    explicit PdfInputFile(const std::string& path);
    ~PdfInputFile();
    PdfInputFile(const PdfInputFile&) = delete;
    PdfInputFile& operator=(const PdfInputFile&) = delete;

    const std::string& path() const { return m_path; }
    std::uint64_t size() const { return m_size; }
    // The identity of the file's content as far as the file system tells it.
    std::string stamp() const { return m_stamp; }

    // Reads up to `length` bytes at `offset`; fewer at the end of the file.
    // Small reads come from one larger read kept for the next: a header is
    // read in many small pieces, mostly one after the other.
    std::string read(std::uint64_t offset, std::size_t length);
    // Copies `length` bytes at `offset` to `sink` in pieces of at most
    // `piece` bytes; throws when the file is shorter than that.
    template <class Sink>
    void copy(std::uint64_t offset, std::uint64_t length, Sink&& sink, std::size_t piece = 65536)
    {
        std::string buffer;
        while (length > 0) {
            const std::size_t size = std::size_t(length < piece ? length : piece);
            buffer = read(offset, size);
            if (buffer.size() != size)
                truncated();
            sink(buffer);
            offset += size;
            length -= size;
        }
    }

    // Reads exactly `length` bytes at `offset` into `data`, straight from
    // the file (no window, no buffer of its own); throws when the file is
    // shorter.
    void readExactly(char* data, std::size_t length, std::uint64_t offset) const;
    // Tells the system the file is read from start to end once.
    void adviseSequential() const;

    // Sends `length` bytes at `offset` to a qpdf pipeline in pieces of up
    // to 16 MB, read into `scratch`, which keeps its memory from one call to
    // the next. qpdf's writer keeps each stream in memory to learn its
    // length anyway; one piece an image spares its buffer from growing in steps.
    void pipe(std::uint64_t offset, std::uint64_t length, Pipeline* out, std::string& scratch);

    // `path` opened again when the document is written: throws
    // PdfErrCannotOpenInput ("changed or removed after it was loaded") when
    // the file that opens no longer has `stamp`.
    static std::unique_ptr<PdfInputFile> openUnchanged(const std::string& path, const std::string& stamp);
    // The open descriptor, for copies made by the system.
    int descriptor() const { return m_fd; }
    // Throws PdfErrCannotOpenInput: the file ended before the bytes it had
    // when it was loaded.
    [[noreturn]] void truncated() const;

    // A descriptor of `path` for reading, opened without blocking and only
    // when it is a regular file (never a FIFO, device or folder); throws
    // PdfErrCannotOpenInput. The caller closes it. `status`, when given,
    // receives the file's status.
    static int openRegular(const std::string& path, struct stat* status = nullptr);

    // The stamp of the file at `path` now; "" when it cannot be read.
    static std::string stampOf(const std::string& path);
    // Throws PdfErrCannotOpenInput unless the file still has `stamp`.
    static void requireUnchanged(const std::string& path, const std::string& stamp);

    // The whole file as it stands now, to be embedded as it is.
    std::shared_ptr<PdfFilePieces> wholeFile() const;

private:
    [[noreturn]] static void changed(const std::string& path);
    // Reads up to `length` bytes at `offset` into `data`; fewer at the end.
    std::size_t readAt(char* data, std::size_t length, std::uint64_t offset) const;

    static constexpr std::size_t WindowSize = 4096;

    std::string m_path;
    int m_fd = -1;
    std::uint64_t m_size = 0;
    std::string m_stamp;
    std::string m_window;
    std::uint64_t m_windowStart = 0;
};
