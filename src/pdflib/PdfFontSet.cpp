#include "pdflib/PdfFontSet_p.h"

#include "pdflib/PdfFontCatalog.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <new>

PdfFontSet::PdfFontSet()
{
    if (FT_Init_FreeType(&m_library) != 0)
        throw std::bad_alloc();
}

PdfFontSet::~PdfFontSet()
{
    m_fonts.clear(); // the faces go before their library
    FT_Done_FreeType(m_library);
}

int PdfFontSet::load(const QString& name, const QString& encoding, bool embed, QString* error, bool standInFaces)
{
    static const QStringList kEncodings{QStringLiteral("host"), QStringLiteral("winansi"), QStringLiteral("unicode"),
                                        QStringLiteral("auto"), QStringLiteral("builtin")};
    if (!kEncodings.contains(encoding, Qt::CaseInsensitive)) {
        *error = QStringLiteral("Encoding '%1' is not supported").arg(encoding);
        return -1;
    }
    // For a name that is not a standard font the flag changes nothing, so both kinds of request
    // share one handle.
    const bool standIns = standInFaces && PdfFontCatalog::isStandardFont(name);
    const QString key = name + QLatin1Char('\n') + encoding.toLower() + (standIns ? QStringLiteral("\n*") : QString());
    const auto it = m_handles.constFind(key);
    if (it != m_handles.cend())
        return *it;
    // A failure is not remembered: the next request for the name tries again.
    std::unique_ptr<PdfFont> font = PdfFont::load(m_library, name, embed, error, m_files);
    if (!font)
        return -1;
    if (standIns)
        m_standInFaces.insert(font.get());
    m_fonts.push_back(std::move(font));
    const int handle = int(m_fonts.size() - 1);
    m_handles.insert(key, handle);
    return handle;
}

PdfFont* PdfFontSet::font(int handle) const
{
    return handle >= 0 && size_t(handle) < m_fonts.size() ? m_fonts[size_t(handle)].get() : nullptr;
}

void PdfFontSet::finish(QPDF& pdf, bool subset)
{
    for (const std::unique_ptr<PdfFont>& font : m_fonts)
        font->finish(pdf, subset);
}

std::vector<PdfFontSet::Piece> PdfFontSet::pieces(PdfFont* font, std::string_view utf8)
{
    PdfFont* shown = font->forText(utf8);
    const std::u32string text = pdfCodePoints(utf8);
    if (shown->kind() == PdfFont::Kind::Standard) {
        // An empty line passes this test and gives one empty piece; in other fonts it gives no
        // pieces.
        if (!m_standInFaces.contains(font) || std::all_of(text.begin(), text.end(), pdfWinAnsiHolds))
            return {{shown, std::string(utf8)}};
        shown = lineFace(font, text);
        if (!shown)
            return {{font, std::string(utf8)}};
    }
    // Must run before the lookup below, which then finds an entry, perhaps null, for each
    // character the font lacks.
    findStandIns(shown, text);
    const QHash<char32_t, PdfFont*>& standIns = m_standIns[shown];
    std::vector<Piece> result;
    for (const char32_t c : text) {
        PdfFont* piece = shown->lacks(c) ? standIns.value(c) : shown;
        // No face has the character, so the font shows its own missing-glyph box.
        if (!piece)
            piece = shown;
        // Neighbours in the same font join: if only the middle of three characters is lacking,
        // three pieces result.
        if (result.empty() || result.back().font != piece)
            result.push_back({piece, {}});
        result.back().utf8 += QString::fromUcs4(&c, 1).toStdString();
    }
    return result;
}

// The face that draws the lines a standard font cannot hold: the stand-in
// that has most of the first such line's characters, kept for the document
// so that its lines look alike.
PdfFont* PdfFontSet::lineFace(PdfFont* font, const std::u32string& text)
{
    // A stored null counts as an answer: no face could be loaded, and the font keeps showing its
    // lines itself.
    if (const auto it = m_lineFaces.constFind(font); it != m_lineFaces.cend())
        return *it;
    std::u32string beyond;
    for (const char32_t c : text)
        if (!pdfWinAnsiHolds(c) && beyond.find(c) == std::u32string::npos)
            beyond += c;
    const PdfFont::StandInRequest request = font->standInRequest();
    const QHash<char32_t, PdfFontFace> faces =
        PdfFontCatalog::facesForCharacters(request.family, request.style, beyond);
    QHash<QString, int> votes;
    for (const char32_t c : beyond)
        if (faces.contains(c))
            ++votes[faces[c].file + QLatin1Char('\n') + QString::number(faces[c].index)];
    PdfFont* best = nullptr;
    int most = 0;
    // Walks in text order and loads a face only when it beats the best so far. With votes A 1 and
    // B 2, A is taken first and B replaces it; if B fails to load, A stays. A tie keeps the
    // earlier face.
    for (const char32_t c : beyond) {
        const auto face = faces.constFind(c);
        if (face == faces.cend())
            continue;
        const int count = votes.value(face->file + QLatin1Char('\n') + QString::number(face->index));
        if (count > most) {
            if (PdfFont* loaded = standIn(*face)) {
                best = loaded;
                most = count;
            }
        }
    }
    m_lineFaces.insert(font, best);
    return best;
}

// Asks fontconfig once for the characters of `text` that `font` lacks and
// no earlier line asked for.
void PdfFontSet::findStandIns(PdfFont* font, const std::u32string& text)
{
    // This reference stays valid through the loop below because standIn() adds to other
    // containers, not to m_standIns.
    QHash<char32_t, PdfFont*>& known = m_standIns[font];
    std::u32string wanted;
    for (const char32_t c : text)
        if (font->lacks(c) && !known.contains(c) && wanted.find(c) == std::u32string::npos)
            wanted += c;
    if (wanted.empty())
        return;
    const PdfFont::StandInRequest request = font->standInRequest();
    const QHash<char32_t, PdfFontFace> faces =
        PdfFontCatalog::facesForCharacters(request.family, request.style, wanted);
    for (const char32_t c : wanted) {
        const auto face = faces.constFind(c);
        PdfFont* standInFont = face == faces.cend() ? nullptr : standIn(*face);
        // The loaded face is asked again whether it has the character; null is stored otherwise,
        // which also stops a repeated query.
        known.insert(c, standInFont && !standInFont->lacks(c) ? standInFont : nullptr);
    }
}

// The face loaded embedded, once a document; null when it cannot be.
PdfFont* PdfFontSet::standIn(const PdfFontFace& face)
{
    const QString key = face.file + QLatin1Char('\n') + QString::number(face.index);
    if (const auto it = m_standInsByFile.constFind(key); it != m_standInsByFile.cend())
        return *it;
    QString error;
    std::unique_ptr<PdfFont> font = PdfFont::load(m_library, face, true, &error, m_files);
    PdfFont* loaded = font.get();
    if (font)
        m_fonts.push_back(std::move(font));
    // Null is stored as well, so a face that failed to load is not tried again.
    m_standInsByFile.insert(key, loaded);
    return loaded;
}
