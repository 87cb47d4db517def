#pragma once

#include "TempDir.h"

#include <QString>
#include <QStringList>

// A fontconfig configuration written into `dir` under `name` that knows
// the font folders given and no others (none: no font at all), for a
// reader started with FONTCONFIG_FILE pointing at it.
QString writeFontConfig(const TempDir& dir, const QString& name, const QStringList& folders);

// A Type 1 face of the URW base-35 fonts copied under a family name of its
// own, in one of the three ways a Type 1 program is stored, and offered to
// this process's fontconfig while the object lives. The installed URW
// families also come with OpenType outlines, which the font catalogue
// prefers; the copy's family has no other kind, so a font of that name is a
// Type 1 face.
class ScopedType1Face
{
public:
    enum class Format {
        Binary, // T1: text with the encrypted part in binary
        Hex, // PFA: text with the encrypted part in hexadecimal
        Segments, // PFB: binary segments with their lengths
    };

    enum class Variant {
        Plain,
        Restricted, // the face's licence forbids embedding it (FSType 2)
        AccentBuiltFromTwo, // "Aacute" is drawn as "A" and "acute" (seac)
    };

    // The copy is written into `folder` when one is given (a disk of the
    // test's own), else into a temporary folder of its own.
    explicit ScopedType1Face(Format format, Variant variant = Variant::Plain, const QString& folder = QString());
    ~ScopedType1Face();
    ScopedType1Face(const ScopedType1Face&) = delete;
    ScopedType1Face& operator=(const ScopedType1Face&) = delete;

    // False (and a reason) when no Type 1 face is installed to copy.
    bool ok() const { return !m_family.isEmpty(); }
    const QString& reason() const { return m_reason; }
    // The copy's family name (the face name the settings use) and the
    // PostScript name it carries.
    const QString& family() const { return m_family; }
    const QString& postScriptName() const { return m_postScriptName; }
    const QString& file() const { return m_file; }

private:
    TempDir m_dir;
    QString m_family;
    QString m_postScriptName;
    QString m_file;
    QString m_reason;
};
