#pragma once

#include <QColor>
#include <QComboBox>
#include <QHash>
#include <QRawFont>

#include <memory>

// A drop-down list of the installed TrueType and OpenType faces (the names
// the PDF layer resolves, see CFontListManager_p.h). Each entry shows a
// small icon, the face name in the combo's font and a sample text in the
// face itself; the open list is wide enough for the widest name and sample.
// Entries stay sorted by name without regard to case.
class CTrueTypeFontCombo : public QComboBox
{
    Q_OBJECT
public:
    // Display modes: 2 the name, then the sample in the face; 0 the name
    // alone, drawn in the face.
    enum DisplayMode { NameInFace = 0, NameThenSample = 2 };

    static constexpr int kItemHeight = 19;
    static constexpr int kFaceHeight = 15;
    static constexpr int kIconColumn = 15;
    static constexpr int kGap = 10;
    // Item data: the face's kind, as the catalogue says it.
    static constexpr int kTrueTypeItemData = 4;
    static constexpr int kOpenTypeItemData = 8; // OpenType with PostScript outlines

    explicit CTrueTypeFontCombo(QWidget* parent = nullptr);
    ~CTrueTypeFontCombo() override;

    // Adds every face (the list is not emptied first) and selects the entry
    // at `index`; -1 or an index out of range selects nothing.
    void FillFontList(int index);
    // The first row whose face has TrueType outlines; the first row when no
    // face has; -1 when the list is empty.
    int GetFirstTrueTypeRow() const;

    int GetDisplayMode() const { return m_layout; }
    void SetDisplayMode(int mode);
    const QString& GetSampleText() const { return m_sampleText; }
    QColor GetSampleColor() const { return m_sampleColor; }

    // Measured on first need (the open list), not when filling: each face
    // is loaded to measure it. Widths are shared by every combo.
    int GetWidestName() const;
    int GetWidestSample() const;
    // The width the open list gets: scroll bar, icon column, both gaps and
    // the two widest texts.
    int GetDroppedWidth() const;

    // Paints one entry; `selectionField` for the closed combo's own field,
    // where the sample follows this name rather than the widest one.
    void PaintItem(QPainter* painter, const QRect& rect, int index, bool selected, bool selectionField) const;

    // Widens the list before it opens.
    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QRawFont* faceFont(const QString& faceName) const;
    void measure(const QString& faceName) const;
    void measurePending() const;
    qreal faceTextWidth(const QString& faceName, const QString& text, bool asLetters) const;
    int insertSorted(const QString& faceName);

    QString m_sampleText;
    QColor m_sampleColor;
    int m_layout = NameThenSample;
    mutable int m_widestName = 0;
    mutable int m_widestSample = 0;
    mutable QStringList m_unmeasured;
    QHash<QString, QString> m_files;
    mutable QHash<QString, std::shared_ptr<QRawFont>> m_fonts;
};
