/*
 * Loads a font file as a QRawFont for previews, measures and draws text with it, and checks
 * through FreeType whether a face has a text's letters and digits. GetFontShowing joins the two:
 * ShowsText answers first, and only a yes reaches GetFont. An item keeps one preview at a time,
 * while the answers of ShowsText are shared by all items. TextWidth and DrawText use the same
 * glyph advances, so a measured width fits the drawn text.
 */
#include "controls/fonts/CFontItem.h"

#include <QFile>
#include <QGlyphRun>
#include <QHash>
#include <QPainter>

#include <cmath>

#include <ft2build.h>
#include FT_FREETYPE_H

CFontItem::CFontItem(const QString& faceName, quint32 typeFlags, const QString& file, int faceIndex)
    : m_faceName(faceName)
    , m_typeFlags(typeFlags)
    , m_iconIndex(IconIndexForFlags(typeFlags))
    , m_file(file)
    , m_faceIndex(faceIndex)
{
}

CFontItem::~CFontItem() = default;

int CFontItem::IconIndexForFlags(quint32 typeFlags)
{
    switch (typeFlags & 0x70007) {
    case 0:
    case RasterType:
    case DeviceType: return NoIcon;
    case PostScriptOpenType | TrueTypeType:
    case TrueTypeOpenType | TrueTypeType:
    case Type1Outlines | TrueTypeType: return OpenTypeIcon;
    default: return TrueTypeIcon;
    }
}

const QRawFont* CFontItem::GetFont(int height)
{
    // Height 0 takes whatever size is loaded. The font stays the item's own: a call for another
    // height drops it, so callers must not keep the pointer.
    if (m_preview && (height == 0 || height == m_previewHeight))
        return m_preview.get();
    m_preview.reset();
    if (height == 0)
        height = kDefaultPreviewHeight;
    m_previewHeight = height;
    if (m_file.isEmpty() || height < 0)
        return nullptr;
    // QRawFont loads face 0 of a file; collections are rare among the listed faces.
    auto font = std::make_unique<QRawFont>(m_file, height);
    if (!font->isValid())
        return nullptr;
    // The height asked for is the cell height, as the lists lay rows out by it.
    const qreal cell = font->ascent() + font->descent();
    // Scales the size by height over cell: for height 20 and a cell of 25, 20 * 20 / 25 gives 16
    // pixels, whose cell is about 20.
    if (cell > 0)
        font->setPixelSize(std::max<qreal>(1, height * height / cell));
    m_preview = std::move(font);
    return m_preview.get();
}

qreal CFontItem::TextWidth(const QRawFont& font, const QString& text)
{
    const QList<quint32> glyphs = font.glyphIndexesForString(text);
    qreal width = 0;
    for (const QPointF& advance : font.advancesForGlyphIndexes(glyphs))
        width += advance.x();
    return width;
}

namespace {

// A face has the character, and, where its glyphs are named, the glyph is
// the letter or digit itself: a symbol face may map "S" to its "Sigma".
bool showsCharacter(FT_Face face, uint character)
{
    const FT_UInt glyph = FT_Get_Char_Index(face, character);
    if (glyph == 0)
        return false;
    if (!FT_HAS_GLYPH_NAMES(face) || character > 0x7f)
        return true;
    static const char* const digits[] = {"zero", "one", "two",   "three", "four",
                                         "five", "six", "seven", "eight", "nine"};
    char name[64] = {};
    // A name that cannot be read proves nothing, so the character map's answer stands.
    if (FT_Get_Glyph_Name(face, glyph, name, sizeof(name)) != 0 || name[0] == 0)
        return true;
    const QByteArray expected =
        character >= '0' && character <= '9' ? QByteArray(digits[character - '0']) : QByteArray(1, char(character));
    const QByteArray named(name);
    // For "S" this takes "S", "S.alt" and "uni0053" but not "Sigma"; for "7" it takes "seven".
    return named == expected || named.startsWith(expected + '.')
           || named == QByteArray("uni") + QByteArray::number(character, 16).toUpper().rightJustified(4, '0');
}

} // namespace

bool CFontItem::ShowsText(const QString& file, int faceIndex, const QString& text)
{
    static QHash<QString, bool> answers;
    // The separators keep face 1 with text "2a" apart from face 12 with text "a".
    const QString key = file + QChar(0x1F) + QString::number(faceIndex) + QChar(0x1F) + text;
    if (const auto known = answers.constFind(key); known != answers.constEnd())
        return *known;
    // A symbol face maps letters to pictures through its own character
    // map; only the Unicode map tells which letters a face has.
    static FT_Library library = [] {
        FT_Library made = nullptr;
        return FT_Init_FreeType(&made) == 0 ? made : nullptr;
    }();
    bool shows = false;
    FT_Face face = nullptr;
    if (library && !file.isEmpty()
        && FT_New_Face(library, QFile::encodeName(file).constData(), faceIndex, &face) == 0) {
        shows = FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0;
        for (const uint character : text.toUcs4()) {
            // Blanks and punctuation are passed over; once a letter or digit fails, the rest are
            // not looked up.
            if (shows && QChar::isLetterOrNumber(character))
                shows = showsCharacter(face, character);
        }
        FT_Done_Face(face);
    }
    // Failures are kept as well, so a face that does not open is tried once per text.
    answers.insert(key, shows);
    return shows;
}

const QRawFont* CFontItem::GetFontShowing(int height, const QString& text)
{
    return ShowsText(m_file, m_faceIndex, text) ? GetFont(height) : nullptr;
}

void CFontItem::DrawText(QPainter* painter, const QRawFont& font, const QPointF& baseline, const QString& text)
{
    const QList<quint32> glyphs = font.glyphIndexesForString(text);
    const QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs);
    QList<QPointF> positions;
    positions.reserve(glyphs.size());
    qreal x = 0;
    for (const QPointF& advance : advances) {
        // Each glyph stands where the one before it ends: advances 7, 5 and 6 give positions 0, 7
        // and 12.
        positions.append(QPointF(x, 0));
        x += advance.x();
    }
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    painter->drawGlyphRun(baseline, run);
}
