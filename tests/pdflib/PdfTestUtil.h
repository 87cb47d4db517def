#pragma once

// Helpers shared by the PDF layer's tests.

#include "PdfLib.h"

#include <QString>

#include <memory>
#include <string>

struct PdfDeleter {
    void operator()(PDF* p) const { PDF_delete(p); }
};
using PdfPtr = std::unique_ptr<PDF, PdfDeleter>;

// A new object with deterministic output.
inline PdfPtr newPdf()
{
    PdfPtr p(PDF_new());
    PDF_set_parameter(p.get(), "deterministic", "true");
    return p;
}

inline std::string utf8(const QString& text)
{
    return text.toStdString();
}

// Begins a document at `path` (or in memory for ""), returning the result.
inline int beginDocument(PDF* p, const QString& path, const char* options = "")
{
    return PDF_begin_document(p, utf8(path).c_str(), 0, options);
}
