#pragma once

// The installed outline fonts (TrueType and OpenType) as the settings name
// them, found with fontconfig, for the PDF layer's font loading. The font
// lists of the settings find the fonts on their own (FontFaces in
// CFontListManager_p.h): the controls do not link the PDF layer, and this
// layer links no Widgets. Both use the same naming; CFontListManagerPdfTest
// checks that every name the lists offer is one this catalogue resolves, so
// a name the user picks is a name the PDF layer can load.
//
// Naming. A face name is the face's family as older desktop programs show it
// (the font's own "family" name, name ID 1; fontconfig lists it last among a
// face's English family names), so "DejaVu Sans", "DejaVu Sans Condensed" and
// "DejaVu Sans Light" are three names. Within a family at most four faces are
// told apart: regular, bold, italic and bold italic. The settings store the
// family name alone, which stands for the family's regular face (or, when a
// family has no regular face, its first face); the PDF layer also accepts
// "Family,Bold", "Family,Italic" and "Family,BoldItalic" for the other three.
// Names compare exactly, case included. A family name may itself hold a
// comma: only ",Bold", ",Italic" or ",BoldItalic" at the end names a style.
//
// Only scalable outline faces are listed: TrueType outlines ("TrueType"),
// OpenType with PostScript outlines ("CFF") and Type 1 faces; bitmap faces
// and named instances of variable fonts are left out. Each face says its
// real kind, which decides how the PDF layer writes it.
//
// Thread safety: every function may be called from any thread; each call
// asks fontconfig afresh (fontconfig keeps its own cache).

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>

struct PdfFontFace {
    enum class Kind { TrueType, OpenTypeCff, Type1 };

    QString family; // the face name of the settings
    QString style; // "", "Bold", "Italic" or "BoldItalic"
    QString file; // absolute path of the font file
    int index = 0; // face index inside the file (collections)
    Kind kind = Kind::TrueType;

    // "Family" for the regular face, "Family,Style" otherwise.
    QString name() const;
};

namespace PdfFontCatalog {

// Every listed face, sorted by name without regard to case; one entry per name.
QList<PdfFontFace> faces();

// The face names the settings' font lists show: one per family, sorted
// without regard to case.
QStringList faceNames();

// The face a name stands for (see Naming above); nothing when no installed
// face carries it.
std::optional<PdfFontFace> resolve(const QString& name);

// For each of `characters`, the installed TrueType or OpenType face that
// fontconfig ranks first, among those that have it, for `family` (a face
// name or a generic one: "sans-serif", "serif", "monospace") in `style`
// ("", "Bold", "Italic" or "BoldItalic"). A character that no such face has
// is left out.
QHash<char32_t, PdfFontFace> facesForCharacters(const QString& family, const QString& style,
                                                const std::u32string& characters);

// True for the fourteen standard PDF font names ("Helvetica-Bold", ...).
bool isStandardFont(const QString& pdfName);

// The metric-compatible URW base-35 file that gives a standard font its
// widths; empty when the name is not a standard font or no file is installed.
QString standardFontFile(const QString& pdfName);

} // namespace PdfFontCatalog
