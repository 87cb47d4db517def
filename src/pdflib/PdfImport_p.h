#pragma once

// Imported PDF files and their pages (PDF_open_pdi ... PDF_close_pdi).

#include <memory>
#include <string>
#include <vector>

#include "PdfSourceFile_p.h"

#include <qpdf/QPDFObjectHandle.hh>

class PdfDocument;
class PdfObjectCopier;
struct PdfParsedSource;
class QPDF;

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
    std::vector<std::unique_ptr<Source>> m_sources;
    std::vector<std::unique_ptr<Page>> m_pages;
    std::string m_text;
    std::string m_highestVersion;
    int m_closedHeld = 0;
    // Why a source let go before the output was finished could not be read.
    std::string m_readFailure;
    std::string m_readFailurePath;
};
