#pragma once

// Installed font faces as the font lists name them, found with fontconfig.
// Shared by the font catalogue and the TrueType font combo.
//
// A face name is the family name of the font's own naming table (name ID 1,
// which fontconfig lists last among a face's English family names), so
// "DejaVu Sans", "DejaVu Sans Condensed" and "DejaVu Sans Light" are three
// names, and the PDF layer resolves exactly these names. Each name stands
// for the family's regular face, or the face nearest to it.
//
// The PDF layer's PdfFontCatalog walks fontconfig too, and this walk stays
// apart from it on purpose: the controls do not link the PDF layer, and the
// lists need what the PDF layer has no use for (Type 1 and bitmap faces, the
// embedding licence, a configuration file of their own for tests). The two
// name faces the same way; CFontListManagerPdfTest holds them to it.

#include <QList>
#include <QString>
#include <QStringList>

class QPainter;
class QRect;

namespace FontFaces {

enum class Kind {
    TrueType, // TrueType outlines (.ttf, .ttc, or .otf with glyf)
    OpenTypeCff, // OpenType with PostScript outlines
    Type1,
    Bitmap,
};

struct Face {
    QString name;
    QString file;
    int index = 0;
    Kind kind = Kind::TrueType;
    bool openTypeFile = false; // TrueType outlines in an OpenType (.otf/.otc) file
};

// One face per name, in no particular order. With `outlineOnly`, only
// TrueType and OpenType faces whose licence allows embedding are listed;
// otherwise Type 1 and bitmap faces too. `configFile` names a fontconfig
// configuration to use in place of the system's (empty: the system's).
QList<Face> enumerate(bool outlineOnly, const QString& configFile);

// The folders the configuration reads fonts from.
QStringList fontFolders(const QString& configFile);

// The configuration file set with setConfigFile(), empty for the system's.
QString configFile();
void setConfigFile(const QString& path);

// Paints the small font-type icon (TrueType "T" or OpenType "O") of the
// font lists into `cell`, centred; `selected` draws it for a selected row.
void paintTypeIcon(QPainter& painter, const QRect& cell, bool openType, bool selected);

} // namespace FontFaces
