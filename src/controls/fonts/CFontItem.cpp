#include "CFontItem.h"

#include <QFile>
#include <QGlyphRun>
#include <QPainter>

#include <cmath>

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

void CFontItem::DrawText(QPainter* painter, const QRawFont& font, const QPointF& baseline, const QString& text)
{
    const QList<quint32> glyphs = font.glyphIndexesForString(text);
    const QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs);
    QList<QPointF> positions;
    positions.reserve(glyphs.size());
    qreal x = 0;
    for (const QPointF& advance : advances) {
        positions.append(QPointF(x, 0));
        x += advance.x();
    }
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    painter->drawGlyphRun(baseline, run);
}
