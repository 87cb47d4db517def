/*
 * Fills a combo box with font faces in name order and paints both the list rows and the closed
 * field through one routine. Filling only records each face's file and queues its name; the queue
 * is measured when a width is first asked for, as when the list opens. Measuring raises two
 * running maxima, which set the list's width and the column where the samples start. Loaded fonts
 * are kept per combo, while measured widths sit in one table for all combos. These caches are
 * mutable, so const getters and painting may load font files.
 */
#include "controls/fonts/CTrueTypeFontCombo.h"

#include "controls/fonts/CFontFaceCatalogue.h"
#include "controls/fonts/CFontItem.h"
#include "controls/fonts/CFontListManager.h"
#include "controls/fonts/CFontListManager_p.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QStylePainter>

#include <cmath>
#include <utility>

namespace {

// Hands the open list's rows to the combo's own PaintItem, so that rows and the closed field share
// fonts, caches and spacing.
class FontComboDelegate : public QStyledItemDelegate
{
public:
    explicit FontComboDelegate(CTrueTypeFontCombo* combo)
        : QStyledItemDelegate(combo)
        , m_combo(combo)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        m_combo->PaintItem(painter, option.rect, index.row(), option.state & QStyle::State_Selected, false);
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return QSize(m_combo->GetDroppedWidth(), CTrueTypeFontCombo::kItemHeight);
    }

private:
    CTrueTypeFontCombo* m_combo;
};

} // namespace

CTrueTypeFontCombo::CTrueTypeFontCombo(QWidget* parent)
    : QComboBox(parent)
    , m_sampleText(QStringLiteral("abcdeABCDE"))
    , m_sampleColor(60, 0, 0)
{
    // The combo, as parent, owns the delegate, so the plain pointer back to it stays valid while
    // rows are painted.
    setItemDelegate(new FontComboDelegate(this));
}

CTrueTypeFontCombo::~CTrueTypeFontCombo() = default;

void CTrueTypeFontCombo::SetDisplayMode(int mode)
{
    m_layout = mode;
    update();
}

void CTrueTypeFontCombo::FillFontList(int index)
{
    const auto faces = CFontFaceCatalogue::Get(true, FontFaces::configFile());
    for (const FontFaces::Face& face : *faces) {
        m_files.insert(face.name, face.file);
        const int row = insertSorted(face.name);
        // The row number holds only until the next insertion, so the kind is stored at once; after
        // that it moves along with its item.
        setItemData(row, face.kind == FontFaces::Kind::TrueType ? kTrueTypeItemData : kOpenTypeItemData);
        m_unmeasured.append(face.name);
    }
    // Qt makes the first item put into an empty combo current, so -1 has to be set to select
    // nothing. `index` counts rows in the sorted order, with all faces in.
    setCurrentIndex(index >= 0 && index < count() ? index : -1);
}

int CTrueTypeFontCombo::GetFirstTrueTypeRow() const
{
    for (int row = 0; row < count(); ++row) {
        // The kinds are separate bits: 4 & 4 is non-zero, 8 & 4 is 0.
        if (itemData(row).toInt() & kTrueTypeItemData)
            return row;
    }
    return count() > 0 ? 0 : -1;
}

// Walks past the names that compare lower or equal, so a duplicate lands after its equals. With
// Arial and Courier listed, Calibri passes Arial, stops at Courier and gets row 1. This relies on
// the rows being in order already.
int CTrueTypeFontCombo::insertSorted(const QString& faceName)
{
    int row = 0;
    while (row < count() && CFontListManager::CompareFaceNames(itemText(row), faceName) <= 0)
        ++row;
    insertItem(row, faceName);
    return row;
}

// Loads a face on first use and keeps a copy that m_fonts owns. A failure is stored as null, so it
// is not tried again at each repaint, and callers must check for it.
const QRawFont* CTrueTypeFontCombo::faceFont(const QString& faceName) const
{
    auto it = m_fonts.find(faceName);
    if (it == m_fonts.end()) {
        CFontItem face(faceName, CFontItem::TrueTypeType, m_files.value(faceName));
        std::shared_ptr<QRawFont> font;
        if (const QRawFont* made = face.GetFont(kFaceHeight))
            font = std::make_shared<QRawFont>(*made);
        it = m_fonts.insert(faceName, font);
    }
    return it->get();
}

qreal CTrueTypeFontCombo::faceTextWidth(const QString& faceName, const QString& text, bool asLetters) const
{
    // Loading a face reads its whole file: a width measured once serves
    // every combo for the rest of the run. -1 marks a face that cannot
    // load, -2 one that shows no letters where `asLetters` asks for them.
    static QHash<QString, qreal> widths;
    // The last separator keeps a width with the letters check, which may be -2, from sharing an
    // entry with the plain width of the same text.
    const QString key = m_files.value(faceName) + QChar(0x1F) + text + (asLetters ? QStringLiteral("\x1F") : QString());
    auto it = widths.constFind(key);
    if (it == widths.constEnd()) {
        const QRawFont* font = faceFont(faceName);
        qreal width = font ? CFontItem::TextWidth(*font, text) : -1;
        if (font && asLetters && !CFontItem::ShowsText(m_files.value(faceName), 0, text))
            width = -2;
        it = widths.insert(key, width);
    }
    return *it;
}

void CTrueTypeFontCombo::measure(const QString& faceName) const
{
    if (m_layout == NameInFace) {
        const qreal inFace = faceTextWidth(faceName, faceName, true);
        // PaintItem draws no text for a face that cannot load, so it must not widen the list.
        if (inFace == -1)
            return;
        // A face that loads but cannot show its own name (-2) is painted in the combo's font, so
        // that width counts instead. Fractions round up: 57.2 takes 58 pixels.
        const int name = inFace >= 0 ? int(std::ceil(inFace)) : fontMetrics().horizontalAdvance(faceName);
        m_widestName = std::max(m_widestName, name);
        return;
    }
    const qreal sample = faceTextWidth(faceName, m_sampleText, false);
    if (sample < 0)
        return;
    m_widestName = std::max(m_widestName, fontMetrics().horizontalAdvance(faceName));
    m_widestSample = std::max(m_widestSample, int(std::ceil(sample)));
}

void CTrueTypeFontCombo::measurePending() const
{
    // The queue is emptied as it is taken, so the next getter finds nothing left to measure until
    // more faces are filled in.
    for (const QString& faceName : std::exchange(m_unmeasured, {}))
        measure(faceName);
}

int CTrueTypeFontCombo::GetWidestName() const
{
    measurePending();
    return m_widestName;
}

int CTrueTypeFontCombo::GetWidestSample() const
{
    measurePending();
    return m_widestSample;
}

int CTrueTypeFontCombo::GetDroppedWidth() const
{
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // With a 16-pixel scroll bar, a widest name of 120 and a widest sample of 80 this gives 16 +
    // 15 + 120 + 80 + 20 = 251.
    return scrollBar + kIconColumn + GetWidestName() + GetWidestSample() + 2 * kGap;
}

void CTrueTypeFontCombo::PaintItem(QPainter* painter, const QRect& rect, int index, bool selected,
                                   bool selectionField) const
{
    painter->save();
    painter->fillRect(rect, selected ? palette().color(QPalette::Highlight) : palette().color(QPalette::Base));
    if (const int kind = itemData(index).toInt(); kind & (kTrueTypeItemData | kOpenTypeItemData))
        FontFaces::paintTypeIcon(*painter, QRect(rect.left() + 1, rect.top(), kIconColumn, rect.height()),
                                 (kind & kOpenTypeItemData) != 0, selected);
    const QString name = itemText(index);
    const QRawFont* face = faceFont(name);
    // Background and icon are drawn by now, so a face that cannot load still leaves a row with its
    // icon.
    if (!face) {
        painter->restore();
        return;
    }
    const QColor text = selected ? palette().color(QPalette::HighlightedText) : palette().color(QPalette::Text);
    const int textLeft = rect.left() + kIconColumn + kGap;
    // Centres ascent plus descent in the row. With height 19, ascent 12 and descent 3 the top is
    // at 2 and the baseline at 14.
    const qreal faceTop = rect.top() + (rect.height() - face->ascent() - face->descent()) / 2;
    painter->setPen(text);
    const bool nameInFace = m_layout == NameInFace && CFontItem::ShowsText(m_files.value(name), 0, name);
    if (nameInFace) {
        CFontItem::DrawText(painter, *face, QPointF(textLeft, faceTop + face->ascent()), name);
        painter->restore();
        return;
    }
    // The painter may arrive with the list view's font; the name needs the one fontMetrics()
    // measured, or the sample column would not fit it.
    painter->setFont(font());
    painter->drawText(QRect(textLeft, rect.top(), rect.right() - textLeft, rect.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
    if (m_layout == NameInFace) {
        painter->restore();
        return;
    }
    // For a row starting at 0 the text starts at 25. With a widest name of 120 the list's samples
    // start at 155; in the closed field a 60-pixel name puts its sample at 95.
    const int offset = selectionField ? fontMetrics().horizontalAdvance(name) : GetWidestName();
    painter->setPen(selected ? text : m_sampleColor);
    CFontItem::DrawText(painter, *face, QPointF(textLeft + offset + kGap, faceTop + face->ascent()), m_sampleText);
    painter->restore();
}

void CTrueTypeFontCombo::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    if (currentIndex() >= 0) {
        // Name and sample may be longer than the edit field; the clip keeps them off the drop-down
        // button.
        painter.setClipRect(field);
        PaintItem(&painter, field, currentIndex(), false, true);
    }
}

void CTrueTypeFontCombo::showPopup()
{
    // Comes before the base call, which lays out the popup. The first opening loads the queued
    // faces here.
    view()->setMinimumWidth(GetDroppedWidth());
    QComboBox::showPopup();
}
