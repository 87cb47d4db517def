#pragma once

// Writing the output document: into a temporary file in the destination's
// folder, renamed over the destination when complete.

#include "pdflib/PdfLib.h"
#include "platform/CTargetFolder.h"

#include <qpdf/Pipeline.hh>

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class QPDF;
struct PdfParameters;

// The output as a temporary file beside the destination, renamed over it
// by commit. The file is made when the object is, unnamed where the file
// system allows (it then gets its name in complete: a document that is
// never completed leaves no trace in the folder, even after a crash), else
// named when the first bytes are written. Only a file that replaces another
// (there when it began, or made there while it was written) is synced to
// the disk before the rename: a crash then leaves the old content or the
// new, never an empty file in its place. A new file costs what a plain file
// does. Made without commit, or when commit fails,
// the temporary file is removed with the object and the destination keeps
// its old content. The destination's folder is opened once, by the
// constructor: the file is made, named and renamed in that folder even when
// a folder on the path is moved or swapped for a link while the job runs.
class PdfOutputFile : public Pipeline
{
public:
    // Checks that `destination` can be written: its folder exists and is
    // writable and takes its name and a temporary file, an existing file
    // there is a writable regular file, and a link to it may be followed
    // (see PdfLib.h); then makes the temporary file. Throws 1012 otherwise.
    // With `folder` (the destination's folder, opened by the caller) only
    // the destination's last name is looked up, in that folder.
    explicit PdfOutputFile(const std::string& destination, const CTargetFolder* folder = nullptr);
    ~PdfOutputFile() override;
    PdfOutputFile(const PdfOutputFile&) = delete;
    PdfOutputFile& operator=(const PdfOutputFile&) = delete;

    // Appends; throws 1014 when the file cannot be written.
    void write(unsigned char const* data, size_t length) override;
    void finish() override { }
    // Cuts what was written back to its first `size` bytes; throws 1014.
    // Where little is kept of a large file, the kept bytes go into a new
    // temporary file and the old one is freed on the side.
    void truncate(std::uint64_t size);
    // Writes `bytes` over what was written at `offset`; throws 1014.
    void patch(std::uint64_t offset, std::string_view bytes);
    // Leaves room for `length` bytes after what was written and returns
    // their offset; writeAt fills them.
    std::uint64_t reserve(std::uint64_t length);
    // Writes `bytes` at `offset` in the room reserve left; throws 1014.
    // May be called from other threads while this one writes elsewhere.
    void writeAt(std::uint64_t offset, std::string_view bytes) const;
    // Writes what is buffered, syncs a replacing file and gives the file its
    // temporary name beside the destination; throws 1014, or 1012 when the
    // name cannot be made (the folder went away).
    void complete();
    // Completes the file (unless done) and renames it over the destination;
    // throws as complete does, and 1014 when the rename fails.
    // Without `replace` the file takes the destination's name only while it
    // is free; when it was taken meanwhile, `nameTaken` gives the next name to
    // try in the folder ("" gives up: 1018). See PDF_set_placement.
    void commit();
    void setPlacement(bool replace, PdfNameTaken nameTaken)
    {
        m_replace = replace;
        m_nameTaken = std::move(nameTaken);
    }

private:
    static constexpr size_t BufferSize = 64 * 1024;
    static constexpr size_t CopyBufferSize = 1024 * 1024;
    // The most a cut keeps by copying it into a new file.
    static constexpr std::uint64_t StartOverKept = std::uint64_t(16) << 20;

    void checkFolder(const std::string& folder) const;
    // Puts the file at the target's name; -1 with errno (EEXIST: taken).
    int placeFile();
    void syncTemporary();
    [[noreturn]] void temporaryKept(int error);
    void takeNextName();
    void checkTarget(const struct stat& target) const;
    void checkTrialFile(int unnamedError) const;
    int openFile();
    void flush();
    void writeAll(const char* data, size_t length);
    // Puts the first `size` bytes into a new temporary file, which takes the
    // old one's place; false (nothing changed) when that cannot be done.
    bool startOver(std::uint64_t size);

    std::string m_destination;
    std::string m_target;
    CTargetFolder m_folder;
    std::string m_temporary; // its name in m_folder
    std::string m_buffer;
    int m_fd = -1;
    bool m_replacing = false;
    bool m_completed = false;
    bool m_synced = false; // the data is on the disk
    mode_t m_mode = 0;
    bool m_replace = true;
    PdfNameTaken m_nameTaken;
};

// Writes `pdf` to `destination` with the encryption, version, linearisation
// and determinism the parameters ask for. `beforeCommit` runs when the file
// is written and may throw to keep it from replacing the destination.
// Throws 1012 when the temporary file cannot be created, 1014 when writing
// or renaming fails; the destination then keeps its old content and no
// temporary file remains.
// `progress`, when set, receives the writer's progress (0 to 100); the
// writing stops with the cancel error when the current call is cancelled
// (PdfCancel_p.h), leaving no file.
void pdfWriteDocument(QPDF& pdf, const std::string& destination, const PdfParameters& parameters, bool linearize,
                      const std::string& minimumVersion, const std::function<void()>& beforeCommit,
                      const std::function<void(int)>& progress = {});
// The same into `file`, made when the document began.
void pdfWriteDocument(QPDF& pdf, PdfOutputFile& file, const PdfParameters& parameters, bool linearize,
                      const std::string& minimumVersion, const std::function<void()>& beforeCommit,
                      const std::function<void(int)>& progress = {});
