/*
 * Keeps the current check, its armed state and the work counted so far in thread-local variables,
 * so a scope affects just the thread that opened it. pdfCheckCancelled adds up work and asks the
 * check once there is enough; the scope's destructor puts the previous check back.
 */
#include "pdflib/PdfCancel_p.h"

#include "pdflib/PdfLib.h"

#include <algorithm>

namespace {

thread_local const std::function<bool()>* t_check = nullptr;
thread_local bool t_armed = false;
thread_local std::uint64_t t_work = 0;

// Work a call does before it may be stopped.
constexpr std::uint64_t kWorkBeforeStop = std::uint64_t(1) << 20;

} // namespace

PdfCancelScope::PdfCancelScope(const std::function<bool()>* check)
    : m_previous(t_check)
    , m_previousArmed(t_armed)
{
    t_check = check;
    // A null pointer and an empty function both leave the scope unarmed, so pdfCancelRequested
    // does not call through them.
    t_armed = check && *check;
    t_work = 0;
}

PdfCancelScope::~PdfCancelScope()
{
    t_check = m_previous;
    t_armed = m_previousArmed;
}

void PdfCancelScope::disarm()
{
    t_armed = false;
}

bool pdfCancelRequested()
{
    return t_armed && (*t_check)();
}

void pdfThrowCancelled()
{
    throw PdfLibError(PdfErrCancelled, PdfLibError::Category::Cancelled, "Stopped on request");
}

void pdfCheckCancelled(std::uint64_t work)
{
    t_work += work;
    if (t_work >= kWorkBeforeStop && pdfCancelRequested())
        pdfThrowCancelled();
}

PdfCancelPipeline::PdfCancelPipeline(Pipeline* next, std::size_t interval)
    : Pipeline("cancel check", next)
    , m_interval(std::max<std::size_t>(interval, 1))
{
}

void PdfCancelPipeline::write(unsigned char const* data, size_t length)
{
    // Large writes are passed on in pieces, so one of them cannot hold a cancel up.
    while (length > 0) {
        const std::size_t piece = std::min(length, m_interval);
        m_sinceCheck += piece;
        // The check comes before the piece is passed on, so a cancel leaves it unwritten. At an
        // interval of 1000, two writes of 600 ask once, with 1200.
        if (m_sinceCheck >= m_interval) {
            pdfCheckCancelled(m_sinceCheck);
            m_sinceCheck = 0;
        }
        getNext()->write(data, piece);
        data += piece;
        length -= piece;
    }
}

void PdfCancelPipeline::finish()
{
    getNext()->finish();
}
