#pragma once

// The system calls on the files the layer reads in place (source PDF files,
// images) run through the object's file gate (PDF_set_file_gate) while one
// of its calls runs, so that a disk that stops answering holds another
// thread, not the caller's. Each public call installs the object's gate
// with a PdfFileGateScope, as it does the cancel check.

#include "pdflib/PdfLib.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>

struct stat;

class PdfFileGateScope
{
public:
    // `gate` (may be null or empty: the calls run where they are asked)
    // must outlive the scope.
    explicit PdfFileGateScope(const PdfFileGate* gate);
    ~PdfFileGateScope();
    PdfFileGateScope(const PdfFileGateScope&) = delete;
    PdfFileGateScope& operator=(const PdfFileGateScope&) = delete;

private:
    const PdfFileGate* m_previous;
};

// Opens `path` for reading without blocking (a FIFO would wait for a
// writer) and fills `status`: the descriptor, or -1 with the reason in
// `why` (errno's text, or the gate's message when it refused).
int pdfGatedOpen(const std::string& path, struct stat& status, std::string& why);
// The file's status by name; false with the reason in `why`.
bool pdfGatedStat(const std::string& path, struct stat& status, std::string& why);
// Reads up to `length` bytes at `offset` of `fd` (the file at `path`) into
// `data`; fewer at the end of the file. -1 with the reason in `why`, or
// kPdfGateRefused when the gate refused the read.
constexpr ssize_t kPdfGateRefused = -2;
ssize_t pdfGatedRead(const std::string& path, int fd, char* data, std::size_t length, std::uint64_t offset,
                     std::string& why);
// Closes `fd`; through a gate, without waiting for it. Never throws.
void pdfGatedClose(const std::string& path, int fd) noexcept;
// Each of them throws the cancel error when the gate says the call was
// cancelled; a call the gate gives up is left to end on its own.
