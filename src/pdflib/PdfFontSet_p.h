#pragma once

// The fonts of one output document: loads each name and encoding once,
// hands out handles, and writes every used font when the document ends.
// The font files are read once per document.
//
// Not thread-safe: one set belongs to one document and its worker thread.

#include "PdfFont_p.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

class PdfFontSet
{
public:
    PdfFontSet();
    ~PdfFontSet();
    PdfFontSet(const PdfFontSet&) = delete;
    PdfFontSet& operator=(const PdfFontSet&) = delete;

    // The handle (0 or above) of `name` in `encoding`, loading it on the
    // first request; a later request gets the same handle and keeps the
    // first embedding decision. -1 with `error` set when the font cannot be
    // loaded or the encoding is not one the layer knows ("host", "winansi",
    // "unicode", "auto", "builtin").
    int load(const QString& name, const QString& encoding, bool embed, QString* error);

    // The font of a handle; null when `handle` is not one.
    PdfFont* font(int handle) const;

    // Completes every font a page used (see PdfFont::finish).
    void finish(QPDF& pdf, bool subset);

private:
    FT_LibraryRec_* m_library = nullptr;
    std::vector<std::unique_ptr<PdfFont>> m_fonts;
    QHash<QString, int> m_handles; // name + '\n' + encoding
};
