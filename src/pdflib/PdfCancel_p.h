#pragma once

// Stopping long work on request (PDF_set_cancel_check). Each public call
// runs inside a PdfCancelScope that makes the object's check the one the
// layer's inner loops ask through pdfCheckCancelled, so no reader, copier
// or writer needs the object passed in.

#include <qpdf/Pipeline.hh>

#include <cstddef>
#include <cstdint>
#include <functional>

class PdfCancelScope
{
public:
    // `check` (may be null or empty: never cancelled) must outlive the scope.
    explicit PdfCancelScope(const std::function<bool()>* check);
    ~PdfCancelScope();
    PdfCancelScope(const PdfCancelScope&) = delete;
    PdfCancelScope& operator=(const PdfCancelScope&) = delete;

    // From here to the end of the current scope, nothing asks the check:
    // the rest of the call runs to its end.
    static void disarm();

private:
    const std::function<bool()>* m_previous;
    bool m_previousArmed;
};

// Whether the current call is asked to stop. Cheap enough for every row of
// an image; false outside a scope and after disarm.
bool pdfCancelRequested();
// Counts `work` more bytes (or their equivalent) done by the current call
// and throws the cancel error (PdfErrCancelled) when pdfCancelRequested().
// A call that has done less than a megabyte of work is never stopped: a
// small page, which takes no time, is finished rather than given up.
void pdfCheckCancelled(std::uint64_t work);
// The cancel error itself.
[[noreturn]] void pdfThrowCancelled();

// Passes everything on to `next`, asking pdfCheckCancelled for every
// `interval` bytes or so: the stream data of a document goes through it
// while the document is written.
class PdfCancelPipeline : public Pipeline
{
public:
    explicit PdfCancelPipeline(Pipeline* next, std::size_t interval = std::size_t(1) << 20);
    void write(unsigned char const* data, size_t length) override;
    void finish() override;

private:
    std::size_t m_interval;
    std::size_t m_sinceCheck = 0;
};
