#pragma once

// Helpers shared by the PDF layer's tests.

#include "HostileFiles.h"
#include "pdflib/PdfLib.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <memory>
#include <string>
#include <vector>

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

// The copy tests' security levels, by the document's compatibility: ""
// plain, "1.4" RC4 128-bit, "1.6" AES 128-bit (user password "user",
// owner password "owner").
inline void setSecurityLevel(PDF* p, const char* compatibility)
{
    if (*compatibility == 0)
        return;
    PDF_set_parameter(p, "compatibility", compatibility);
    PDF_set_parameter(p, "userpassword", "user");
    PDF_set_parameter(p, "masterpassword", "owner");
}

// The level's name in a parameterised test's name.
inline std::string securityLevelName(const char* compatibility)
{
    if (*compatibility == 0)
        return "Plain";
    return compatibility[2] == '4' ? "Rc4" : "Aes";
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

// The number after `key` ("rchar:", "VmHWM:") in a file of /proc that
// lists one value a line; -1 when there is none.
inline long long procValue(const QString& file, const QByteArray& key)
{
    QFile values(file);
    if (!values.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : values.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Places page `n` of the imported document `doc` on an output page of its
// own, as the tools do (" adjustpage "). False when the page does not open.
inline bool placeImportedPage(PDF* p, int doc, int n)
{
    const int page = PDF_open_pdi_page(p, doc, n, "");
    if (page < 0)
        return false;
    PDF_begin_page(p, 595, 842);
    PDF_fit_pdi_page(p, page, 0, 0, " adjustpage ");
    PDF_close_pdi_page(p, page);
    PDF_end_page(p);
    return true;
}

// A stream object for handMadePdf: `dictionary`'s entries, its /Length and
// `data`.
inline QByteArray streamObject(const QByteArray& data, const QByteArray& dictionary = QByteArray())
{
    return QByteArray::fromStdString(HostileFiles::stream(dictionary.toStdString(), data));
}

// A PDF file written byte by byte, object `i` numbered i + 1, with a correct
// cross-reference table; the first object is the catalogue.
inline QByteArray handMadePdf(const QList<QByteArray>& objects)
{
    std::vector<std::string> texts;
    texts.reserve(size_t(objects.size()));
    for (const QByteArray& object : objects)
        texts.push_back(object.toStdString());
    return HostileFiles::pdf(texts);
}
