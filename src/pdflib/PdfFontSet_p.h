#pragma once

// The fonts of one output document: loads each name and encoding once,
// hands out handles, and writes every used font when the document ends.
// The font files are read once per document.
//
// Not thread-safe: one set belongs to one document and its worker thread.

#include "pdflib/PdfFont_p.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class PdfFontSet
{
public:
    PdfFontSet();
    ~PdfFontSet();
    PdfFontSet(const PdfFontSet&) = delete;
    PdfFontSet& operator=(const PdfFontSet&) = delete;

    // Where the set's font files are read (the document's
    // PDF_set_font_file_source, which must outlive the set); null: where
    // they are. A file the source refuses makes load() and pieces() throw
    // PdfErrFontRefused; a cancel throws the cancel error.
    void setFileSource(const PdfFontFileSource* files) { m_files = files; }

    // The handle (0 or above) of `name` in `encoding`, loading it on the
    // first request; a later request gets the same handle and keeps the
    // first embedding decision. -1 with `error` set when the font cannot be
    // loaded or the encoding is not one the layer knows ("host", "winansi",
    // "unicode", "auto", "builtin"). With `standInFaces` a standard font
    // draws a line it cannot hold in WinAnsiEncoding in a face that has its
    // characters (pieces()); it is a handle of its own.
    int load(const QString& name, const QString& encoding, bool embed, QString* error, bool standInFaces = false);

    // UTF-8 text set in `font` cut into pieces, each with the font that
    // shows it: the font itself, the twin it shows such text with
    // (PdfFont::forText), or for characters that font lacks an installed
    // face that has them, embedded (one stand-in face per character is
    // asked of fontconfig once a document). Standard fonts show what
    // WinAnsiEncoding cannot hold as "?", unless loaded with
    // `standInFaces`: then such a line is drawn in one stand-in face.
    struct Piece {
        PdfFont* font;
        std::string utf8;
    };
    std::vector<Piece> pieces(PdfFont* font, std::string_view utf8);

    // The font of a handle; null when `handle` is not one.
    PdfFont* font(int handle) const;

    // Completes every font a page used (see PdfFont::finish).
    void finish(QPDF& pdf, bool subset);

private:
    PdfFont* lineFace(PdfFont* font, const std::u32string& text);
    void findStandIns(PdfFont* font, const std::u32string& text);
    PdfFont* standIn(const PdfFontFace& face);

    FT_LibraryRec_* m_library = nullptr;
    const PdfFontFileSource* m_files = nullptr;
    std::vector<std::unique_ptr<PdfFont>> m_fonts;
    QHash<QString, int> m_handles; // name + '\n' + encoding (+ "\n*" with stand-in faces)
    QSet<const PdfFont*> m_standInFaces; // standard fonts loaded with them
    QHash<const PdfFont*, PdfFont*> m_lineFaces; // a standard font's face for lines beyond WinAnsiEncoding
    QHash<const PdfFont*, QHash<char32_t, PdfFont*>> m_standIns; // null: no face has it
    QHash<QString, PdfFont*> m_standInsByFile; // file + '\n' + face index
};
