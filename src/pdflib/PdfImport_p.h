#pragma once

// Imported PDF files and their pages (PDF_open_pdi ... PDF_close_pdi).

#include <deque>
#include <memory>
#include <string>

#include "pdflib/PdfSourceFile_p.h"

#include <qpdf/QPDFObjectHandle.hh>

class PdfDocument;
class PdfObjectCopier;
struct PdfParsedSource;
class QPDF;

// Objects known by handle numbers that are never reused. Slots let go at
// the front are dropped: a merge of thousands of files keeps no slot for
// each source or page it has finished with.
template <typename T>
class PdfHandleSlots
{
public:
    int add(std::unique_ptr<T> item)
    {
        m_slots.push_back(std::move(item));
        return m_first + int(m_slots.size()) - 1;
    }
    // The object of `handle`; nullptr when it was let go or never given.
    T* find(int handle) const
    {
        const long long index = static_cast<long long>(handle) - m_first;
        if (index < 0 || index >= static_cast<long long>(m_slots.size()))
            return nullptr;
        return m_slots[std::size_t(index)].get();
    }
    void reset(int handle)
    {
        const long long index = static_cast<long long>(handle) - m_first;
        if (index >= 0 && index < static_cast<long long>(m_slots.size()))
            m_slots[std::size_t(index)].reset();
        while (!m_slots.empty() && !m_slots.front()) {
            m_slots.pop_front();
            ++m_first;
        }
    }
    int first() const { return m_first; }
    int end() const { return m_first + int(m_slots.size()); }

private:
    std::deque<std::unique_ptr<T>> m_slots;
    int m_first = 0; // the handle of the first slot
};

class PdfImport
{
public:
    explicit PdfImport(PdfDocument& document);
    ~PdfImport();

    // Each throws on failure; the caller applies "pdiwarning".
    int open(const std::string& filename, const char* optlist);
    int openPage(int doc, int pageNumber, const char* optlist);
    void fitPage(int page, double x, double y, const char* optlist);
    void closePage(int page);
    void close(int doc);
    double value(const std::string& key, int doc, int page);
    const std::string& parameter(const std::string& key, int doc, int page);
    // Throws PdfErrCannotOpenInput when a source could not be read as it
    // was while the output was being written.
    void requireSourcesRead() const;
    // The highest PDF version of the documents whose pages were placed
    // ("" when none), for the output's minimum version.
    const std::string& highestPlacedVersion() const { return m_highestVersion; }
    // Sources closed while the output still needed them (their copied
    // pages not yet written).
    int closedSourcesHeld() const { return m_closedHeld; }
    // The output's pages were written: closed sources are let go, with
    // the copies kept of their pages.
    void releaseClosedSources();

private:
    struct Source;
    struct Page;
    Source& source(int doc);
    std::unique_ptr<PdfParsedSource> parseSource(const std::string& filename, const std::string& password,
                                                 const std::string& stamp);
    // Lets go of a source's parsed file: back to the source cache, or freed.
    void release(Source& source);
    Page& page(int handle);
    std::unique_ptr<PdfObjectCopier> makeCopier(Source& s);

    PdfDocument& m_document;
    PdfOpenFiles m_openFiles; // before the sources: they leave it first
    PdfHandleSlots<Source> m_sources;
    PdfHandleSlots<Page> m_pages;
    std::string m_text;
    std::string m_highestVersion;
    int m_closedHeld = 0;
    // Why a source let go before the output was finished could not be read.
    std::string m_readFailure;
    std::string m_readFailurePath;
};
