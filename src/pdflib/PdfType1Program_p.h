#pragma once

// A Type 1 font program as a PDF embeds it (FontFile): the cleartext up to
// and including "eexec" and the white space after it, the encrypted part in
// binary, and the trailer (the zeros and "cleartomark"), with the length of
// each part for Length1, Length2 and Length3.
//
// A program can be cut down to the glyphs a document uses: its encrypted
// part is decrypted, the CharStrings it does not need are left out, and the
// rest is encrypted again. Subrs are kept whole (any glyph kept may call
// any of them).

#include <QByteArray>
#include <QSet>

#include <array>
#include <optional>

class PdfType1Program
{
public:
    // The program of a PFB file (binary segments), or of a PFA or T1 file
    // (text with the encrypted part in hexadecimal or binary); nullopt when
    // `file` holds none.
    static std::optional<PdfType1Program> fromFile(const QByteArray& file);

    // The three parts one after the other, and the length of each.
    QByteArray bytes() const { return m_clear + m_encrypted + m_trailer; }
    std::array<qsizetype, 3> lengths() const { return {m_clear.size(), m_encrypted.size(), m_trailer.size()}; }

    // The program holding only the glyphs named in `names`, ".notdef" and
    // the base and accent of each kept glyph built from two (seac), under
    // `fontName`. Nullopt when the encrypted part is not laid out as Type 1
    // fonts lay it out; the caller then embeds the whole program.
    std::optional<PdfType1Program> subset(const QSet<QByteArray>& names, const QByteArray& fontName) const;

private:
    QByteArray m_clear, m_encrypted, m_trailer;
};
