#pragma once

// One font of one output document: its metrics (read with FreeType), the
// encoding of text into the codes a content stream shows, the glyphs the
// pages use, and the font objects written at the document's end.
//
// The standard fonts are written by name, never embedded, in
// WinAnsiEncoding; their widths come from the metric-compatible URW base-35
// files. A face that is not to be embedded is written the same way, as a
// simple font of its kind (TrueType, or Type1 for OpenType with PostScript
// outlines and for Type 1 faces), so that a reader without the face
// substitutes one by its name and the names of the characters; text it
// cannot hold in WinAnsiEncoding is shown by an embedded subset of the face
// instead (forText()). An embedded face is written as a Type0 font with
// Identity-H encoding (two-byte glyph ids), a ToUnicode map and its widths,
// so every character the face has is shown and can be copied back out.
//
// A Type 1 face stays a simple font with one byte per character: embedded,
// it carries its font program (cleartext, encrypted and trailer parts; cut
// down to the glyphs shown when a subset is asked for), in WinAnsiEncoding
// with the face's own names where they differ from the standard ones. Text
// beyond WinAnsiEncoding is shown by a twin of the same program whose
// encoding gives each glyph the text uses a code of its own, with a
// ToUnicode map; past 255 such glyphs the twin goes on in a further font
// dictionary of the same program, and so on (runs()).
//
// Not thread-safe: a font belongs to one document and its worker thread.

#include "pdflib/PdfLib.h"
#include "pdflib/PdfType1Program_p.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <QByteArray>
#include <QMap>
#include <QString>

#include <array>
#include <bitset>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;
struct PdfFontFace;

// The characters of UTF-8 text.
std::u32string pdfCodePoints(std::string_view utf8);
// True when WinAnsiEncoding holds `c` (a standard font shows it).
bool pdfWinAnsiHolds(char32_t c);

// Vertical metrics as fractions of the font size, upwards from the baseline.
struct PdfFontMetrics {
    double ascender = 0.8;
    double descender = -0.2;
    double capHeight = 0.7;
    double underlinePosition = -0.1;
    double underlineThickness = 0.05;
    double strikeoutPosition = 0.25;
};

class PdfFont
{
public:
    enum class Kind { Standard, TrueType, OpenTypeCff, Type1 };

    // Loads a standard font by its PDF name or an installed face by its
    // catalogue name (PdfFontCatalog.h). `embed` is ignored for standard
    // fonts. Returns null and sets `error` when the name is unknown, the
    // file cannot be read, or the face's licence forbids embedding it.
    // `files` (may be null or empty; it must outlive the font) is asked
    // for each font file before it is read (PDF_set_font_file_source): a
    // refusal throws PdfErrFontRefused, a cancel the cancel error.
    static std::unique_ptr<PdfFont> load(FT_LibraryRec_* library, const QString& name, bool embed, QString* error,
                                         const PdfFontFileSource* files = nullptr);
    // The same for a face the catalogue found (PdfFontCatalog.h).
    static std::unique_ptr<PdfFont> load(FT_LibraryRec_* library, const PdfFontFace& face, bool embed, QString* error,
                                         const PdfFontFileSource* files = nullptr);
    ~PdfFont();
    PdfFont(const PdfFont&) = delete;
    PdfFont& operator=(const PdfFont&) = delete;

    Kind kind() const { return m_kind; }
    const QString& name() const { return m_name; }
    bool embedded() const { return m_embed; }
    const PdfFontMetrics& metrics() const { return m_metrics; }

    // The font that shows `utf8`: this one, or for a face written by name
    // whose encoding cannot hold the text, its embedded twin (made on the
    // first call; this one when the face's licence forbids embedding).
    PdfFont* forText(std::string_view utf8);

    // True when text in this font would show `c` as its missing-glyph box:
    // the face lacks it and the font is written as glyphs, not in
    // WinAnsiEncoding (which shows '?' or leaves it to the reader).
    bool lacks(char32_t c) const;

    // What to ask fontconfig for a face that stands in for this one: its
    // family (a generic one for a standard font) and style ("", "Bold",
    // "Italic", "BoldItalic").
    struct StandInRequest {
        QString family;
        QString style;
    };
    StandInRequest standInRequest() const;

    // The codes that show UTF-8 text in this font: one byte per character
    // in WinAnsiEncoding for a standard font (a character it cannot hold
    // becomes '?'), a big-endian glyph id per character otherwise (a
    // character the face lacks becomes its missing-glyph box, which reads
    // back as U+FFFD; a Type 1 twin: its font dictionary and the code
    // there). Remembers the glyphs for the subset and the ToUnicode map.
    QByteArray encode(std::string_view utf8);

    // Encoded text as the content stream shows it: runs of the codes each
    // font dictionary shows (one run but for a Type 1 twin).
    struct Run {
        QPDFObjectHandle font;
        QByteArray codes;
    };
    std::vector<Run> runs(QPDF& pdf, const QByteArray& codes);

    // Advance width of encoded text at font size 1.
    double width(const QByteArray& codes) const;

    // The box that holds encoded text at font size 1, origin at the start of
    // the baseline: its advance width by the font's descender to ascender,
    // grown to the outlines of its glyphs where they reach further (accents
    // on capitals, overhanging italics).
    struct Extent {
        double xMin, yMin, xMax, yMax;
    };
    Extent extent(const QByteArray& codes) const;

    // The font's indirect dictionary in `pdf`, made on the first call;
    // finish() completes it. One font serves one QPDF only.
    QPDFObjectHandle object(QPDF& pdf);

    // Writes what the dictionary still lacks (descendant font, widths,
    // ToUnicode map, the font program when embedded; a subset of the used
    // glyphs with `subset`, glyph ids unchanged). Does nothing for a font
    // no page used. Throws std::runtime_error when subsetting fails.
    void finish(QPDF& pdf, bool subset);

private:
    PdfFont() = default;
    bool open(FT_LibraryRec_* library, const QString& file, int index, QString* error);
    void readMetrics();
    void readStandardWidths();
    unsigned glyphOf(char32_t c) const;
    double advanceOf(unsigned glyph) const;
    unsigned glyphOfCode(const QByteArray& codes, qsizetype& i) const;
    const Extent& outlineOf(unsigned glyph) const;
    QByteArray fontProgram(bool subset) const;
    QPDFObjectHandle descendant(QPDF& pdf, const QByteArray& program, const std::string& baseFont);
    QPDFObjectHandle descriptor(QPDF& pdf, const QByteArray& program, const std::string& baseFont);
    void setWidths(QPDFObjectHandle dict, unsigned first, unsigned last) const;
    quint16 codeOfGlyph(unsigned glyph, char32_t c);
    QPDFObjectHandle planeObject(QPDF& pdf, unsigned plane);
    void finishType1Plane(QPDF& pdf, unsigned plane);
    QPDFObjectHandle type1FontFile(QPDF& pdf);
    QPDFObjectHandle type1Encoding(const std::bitset<256>* only = nullptr) const;
    void finishType1Codes(QPDF& pdf);
    void finishType1Program(bool subset);
    QMap<unsigned, char32_t> type1Glyphs() const;
    // One byte per character in WinAnsiEncoding (standard fonts and faces
    // written by name).
    bool singleByte() const { return m_kind == Kind::Standard || m_kind == Kind::Type1 || m_byName; }
    // Text measured a byte a character (a Type 1 twin's codes name their
    // font dictionary too).
    bool oneBytePerCode() const { return singleByte() && !m_ownCodes; }
    std::string postScriptName() const;

    Kind m_kind = Kind::Standard;
    QString m_name;
    bool m_embed = false;
    bool m_symbolic = false; // Symbol and ZapfDingbats: built-in encoding
    bool m_byName = false; // a face written as a simple font, not embedded
    FT_LibraryRec_* m_library = nullptr;
    const PdfFontFileSource* m_files = nullptr; // where the font files are read; null: where they are
    std::unique_ptr<PdfFont> m_twin; // embedded, for text beyond WinAnsiEncoding
    // A Type 1 twin: codes given to glyphs as the text uses them (high
    // byte: the font dictionary, the first is m_object), the further font
    // dictionaries, and the face whose embedded program it shares.
    bool m_ownCodes = false;
    PdfFont* m_owner = nullptr;
    std::vector<unsigned> m_codeGlyphs;
    QMap<unsigned, quint16> m_glyphCodes;
    std::vector<QPDFObjectHandle> m_planes; // font dictionaries 1, 2, ...
    // An embedded Type 1 program, its stream, and the codes of the
    // WinAnsiEncoding text shown with it (for its subset).
    std::optional<PdfType1Program> m_type1;
    QPDFObjectHandle m_type1File;
    std::bitset<256> m_usedCodes;
    int m_index = 0;
    QByteArray m_data; // the font file, read once
    FT_FaceRec_* m_face = nullptr;
    PdfFontMetrics m_metrics;
    std::array<double, 256> m_widths{}; // standard fonts, by code
    // Glyph id (a Type 1 twin: two-byte code) -> the character its ToUnicode
    // entry gives: the first shown with it, U+FFFD for the missing glyph.
    QMap<unsigned, char32_t> m_used;
    mutable QMap<unsigned, double> m_advances;
    mutable QMap<unsigned, Extent> m_outlines;
    QPDFObjectHandle m_object;
};
