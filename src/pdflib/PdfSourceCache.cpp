/*
 * Lends parsed source files to one document at a time. Ownership moves out of the list in take and
 * back to its front in give, so the back is the entry returned longest ago. The mutex guards the
 * list only; a parse that was taken is used without it.
 */
#include "pdflib/PdfSourceCache_p.h"

#include "pdflib/PdfDocument_p.h"
#include "pdflib/PdfSourceFile_p.h"

#include <qpdf/QPDF.hh>

// Defined here because the header only declares QPDF, and deleting the unique_ptr member needs the
// full type.
PdfParsedSource::PdfParsedSource() = default;

PdfParsedSource::~PdfParsedSource()
{
    // The pages refer to the parsed file; they go first.
    pages.clear();
    pdf.reset();
}

std::unique_ptr<PdfParsedSource> PdfSourceCache::take(const std::string& path, const std::string& password,
                                                      const std::string& stamp)
{
    std::unique_ptr<PdfParsedSource> found;
    std::lock_guard<std::mutex> lock(m_mutex);
    // The walk goes on after a match, so that every outdated entry of this path goes. Entries for
    // other passwords stay if their stamp still fits.
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        const bool same = (*it)->path == path;
        if (same && (*it)->stamp != stamp) {
            it = m_entries.erase(it);
        } else if (same && !found && (*it)->password == password) {
            // The moved-from entry is null and must be erased at once, as the loop reads through
            // each pointer.
            found = std::move(*it);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
    return found;
}

void PdfSourceCache::give(std::unique_ptr<PdfParsedSource> source)
{
    if (!source || m_capacity == 0)
        return;
    // Declared before the lock, so the evicted parse is destroyed after the mutex is released.
    std::unique_ptr<PdfParsedSource> dropped;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.push_front(std::move(source));
    if (m_entries.size() > m_capacity) {
        dropped = std::move(m_entries.back());
        m_entries.pop_back();
    }
}

std::shared_ptr<PdfSourceCache> PDF_new_source_cache(int files)
{
    // Zero or a negative count gives a cache that keeps nothing.
    return std::make_shared<PdfSourceCache>(std::size_t(files > 0 ? files : 0));
}

void PDF_set_source_cache(PDF* p, std::shared_ptr<PdfSourceCache> cache)
{
    if (p)
        p->setSourceCache(std::move(cache));
}
