#pragma once

// A source PDF file as qpdf reads it: by offset through a block of the file
// kept in memory, with the file opened on demand and kept open while it is
// being read. qpdf reads objects a few bytes at a time, seeking between them;
// through stdio each read costs a seek and often a reopen.
//
// A document may import thousands of files; PdfOpenFiles keeps at most a
// fixed number of them open and closes the one read longest ago, which then
// reopens on its next read. Both are used by one thread at a time: the one of
// the document that holds the file.

#include <qpdf/InputSource.hh>

#include <cstddef>
#include <list>
#include <string>
#include <vector>

class PdfSourceFile;

class PdfOpenFiles
{
public:
    explicit PdfOpenFiles(std::size_t limit = 32)
        : m_limit(limit)
    {
    }
    ~PdfOpenFiles();
    PdfOpenFiles(const PdfOpenFiles&) = delete;
    PdfOpenFiles& operator=(const PdfOpenFiles&) = delete;

    // `file` was read; the file read longest ago is closed when more than
    // the limit are open.
    void used(PdfSourceFile* file);
    // `file` closed its file or leaves the pool.
    void forget(PdfSourceFile* file);

private:
    std::size_t m_limit;
    std::list<PdfSourceFile*> m_open; // most recently read first
};

class PdfSourceFile : public InputSource
{
public:
    // Nothing is opened yet; reads throw std::runtime_error when the file
    // cannot be opened or read, or when the file opened again is no longer
    // the one first read (replaced, or changed in size or time): offsets
    // learnt from the old file would read the wrong bytes.
    explicit PdfSourceFile(std::string path);
    ~PdfSourceFile() override;
    PdfSourceFile(const PdfSourceFile&) = delete;
    PdfSourceFile& operator=(const PdfSourceFile&) = delete;

    // The pool that limits the open files (nullptr: the file stays open
    // until closeFile or the object goes). An open file stays open as it
    // changes pools, its block kept: a source handed from one document to
    // the next is not opened and read again.
    void setPool(PdfOpenFiles* pool);
    // Closes the file and lets go of its block; the next read opens it again.
    void closeFile();
    // Why a read failed ("" when none has): qpdf turns some failures into
    // warnings and goes on, so the document checks this before it commits.
    const std::string& failure() const { return m_failure; }

    qpdf_offset_t findAndSkipNextEOL() override;
    std::string const& getName() const override { return m_path; }
    qpdf_offset_t tell() override { return m_position; }
    void seek(qpdf_offset_t offset, int whence) override;
    void rewind() override { m_position = 0; }
    std::size_t read(char* buffer, std::size_t length) override;
    void unreadCh(char) override;

private:
    friend class PdfOpenFiles;
    static constexpr std::size_t BlockSize = 65536;

    void openFile();
    [[noreturn]] void fail(const std::string& reason);
    // Makes the block start at `offset` (rounded down to a block boundary);
    // false at the end of the file.
    bool loadBlock(qpdf_offset_t offset);
    std::size_t readAt(qpdf_offset_t offset, char* buffer, std::size_t length);
    qpdf_offset_t size();

    std::string m_path;
    int m_fd = -1;
    qpdf_offset_t m_size = -1;
    std::string m_identity; // device, inode, size and time at the first open
    std::string m_failure;
    qpdf_offset_t m_position = 0;
    std::vector<char> m_block;
    qpdf_offset_t m_blockStart = 0;
    PdfOpenFiles* m_pool = nullptr;
    std::list<PdfSourceFile*>::iterator m_poolEntry;
    bool m_inPool = false;
};
