#pragma once

// Parsed source PDF files kept between the documents of one job (see
// PDF_new_source_cache). An entry is handed to one document at a time: take
// removes it, give puts it back when the document no longer needs it.

#include "pdflib/PdfLib.h"
#include "pdflib/PdfObjectCopier_p.h"

#include <qpdf/QPDFObjectHandle.hh>

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class PdfSourceFile;
class QPDF;

// A source file as parsed for one password.
struct PdfParsedSource {
    PdfParsedSource();
    ~PdfParsedSource();
    PdfParsedSource(const PdfParsedSource&) = delete;
    PdfParsedSource& operator=(const PdfParsedSource&) = delete;

    std::string path;
    std::string password; // as given to PDF_open_pdi
    std::string passwordForm; // the form of it that opened the file
    std::string stamp; // PdfInputFile::stampOf when it was parsed
    std::shared_ptr<PdfSourceFile> file;
    std::unique_ptr<QPDF> pdf;
    std::vector<QPDFObjectHandle> pages;
    std::set<QPDFObjGen> pageTree; // the nodes of its page tree
    std::string version;
    PdfObjectTexts texts; // of objects copied from it
    // Pages whose objects qpdf has read since the file was parsed: it keeps
    // every object it reads until the parse goes.
    std::size_t pagesRead = 0;
};

class PdfSourceCache
{
public:
    explicit PdfSourceCache(std::size_t capacity)
        : m_capacity(capacity)
    {
    }
    PdfSourceCache(const PdfSourceCache&) = delete;
    PdfSourceCache& operator=(const PdfSourceCache&) = delete;

    // The entry for `path` parsed with `password` while the file had
    // `stamp`, removed from the cache; nullptr when there is none. Entries
    // of a file whose stamp changed are dropped.
    std::unique_ptr<PdfParsedSource> take(const std::string& path, const std::string& password,
                                          const std::string& stamp);
    // Keeps `source` for a later take, its file open as it was (a cache
    // holds at most its capacity of open files); the entry used longest ago
    // goes when more than the capacity are kept.
    void give(std::unique_ptr<PdfParsedSource> source);

private:
    std::mutex m_mutex;
    std::size_t m_capacity;
    std::list<std::unique_ptr<PdfParsedSource>> m_entries; // most recent first
};
