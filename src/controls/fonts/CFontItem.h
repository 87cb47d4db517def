#pragma once

#include <QRawFont>
#include <QString>

#include <memory>

class QPainter;

// One face of the font catalogue: its name, type flags, icon column and a
// preview font made on demand. Owned by the catalogue.
class CFontItem
{
public:
    // Type flags: the font type combined with the outline bits.
    enum TypeFlag : quint32 {
        RasterType = 0x1,
        DeviceType = 0x2,
        TrueTypeType = 0x4,
        PostScriptOpenType = 0x10000,
        TrueTypeOpenType = 0x20000,
        Type1Outlines = 0x40000,
    };
    // Columns of the icon strip.
    enum : int { TrueTypeIcon = 0, OpenTypeIcon = 3, NoIcon = 255 };

    static constexpr int kDefaultPreviewHeight = 16;

    CFontItem(const QString& faceName, quint32 typeFlags, const QString& file = QString(), int faceIndex = 0);
    virtual ~CFontItem();

    CFontItem(const CFontItem&) = delete;
    CFontItem& operator=(const CFontItem&) = delete;

    const QString& GetFaceName() const { return m_faceName; }
    quint32 GetTypeFlags() const { return m_typeFlags; }
    int GetIconIndex() const { return m_iconIndex; }
    // The font file the name resolves to, and the face inside it.
    const QString& GetFilePath() const { return m_file; }
    int GetFaceIndex() const { return m_faceIndex; }

    // The preview font at a cell height in pixels (ascent plus descent);
    // 0 keeps the current preview, or makes one at the default height. A
    // different height replaces the preview. Null when the face cannot be
    // loaded; the next call tries again.
    const QRawFont* GetFont(int height);
    int GetPreviewHeight() const { return m_previewHeight; }

    static int IconIndexForFlags(quint32 typeFlags);

    // Width of a text drawn in a preview font, and drawing it with its
    // baseline at `baseline`. Characters the face lacks take its fallback glyph.
    static qreal TextWidth(const QRawFont& font, const QString& text);
    // Whether the face in the file shows the text's letters and digits as
    // such: false for a symbol face (its letters are pictures) and for one
    // that lacks them, whose name is then drawn in the list's own font.
    // Asked of the file once for each text in a run.
    static bool ShowsText(const QString& file, int faceIndex, const QString& text);
    // The preview font when the face shows the text, else null.
    const QRawFont* GetFontShowing(int height, const QString& text);
    static void DrawText(QPainter* painter, const QRawFont& font, const QPointF& baseline, const QString& text);

private:
    QString m_faceName;
    quint32 m_typeFlags;
    int m_iconIndex;
    QString m_file;
    int m_faceIndex;
    std::unique_ptr<QRawFont> m_preview;
    int m_previewHeight = 0;
};
