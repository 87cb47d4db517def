/*
 * Lays out and paints a small window of text lines for a font list box. ShowAt finds the face by
 * name and calls LayoutLines, which fixes the lines, the flags and the window size; paintEvent
 * then works from that stored layout alone. The lines hold plain pointers to the catalogue's
 * records, so a layout must not be shown after those records are deleted.
 */
#include "controls/fonts/CSelectedFontsPopup.h"

#include "controls/fonts/CFontItem.h"
#include "controls/fonts/CFontListBox.h"
#include "controls/fonts/CFontListManager.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

// Of these 9 pixels, kTextLeft takes 4 at the left and top, which leaves 5 at the right and
// bottom.
constexpr int kPadding = 9; // border and margins around the lines
constexpr int kTextLeft = 4;
constexpr int kSeparator = 5;

} // namespace

CSelectedFontsPopup::CSelectedFontsPopup()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
}

CSelectedFontsPopup::~CSelectedFontsPopup() = default;

void CSelectedFontsPopup::CreatePopup()
{
    m_created = true;
}

// Clearing m_laidOut forces the next ShowAt to look the face up again. The selected faces are not
// touched, so whoever fills them through SelectedFaces() must renew them after the catalogue is
// rebuilt.
void CSelectedFontsPopup::DestroyPopup()
{
    hide();
    m_created = false;
    m_laidOut = false;
    m_shownName.clear();
}

void CSelectedFontsPopup::HidePopup()
{
    if (isVisible())
        hide();
}

quint32 CSelectedFontsPopup::SetStyle(quint32 styleWord)
{
    return std::exchange(m_style, styleWord);
}

// Returns the previous limit. ShowAt does not compare the limit or the selected faces with the
// last layout, so a change to either shows only after a forced or otherwise new layout.
int CSelectedFontsPopup::SetMaxFaces(int count)
{
    return std::exchange(m_maxFaces, count);
}

QFont CSelectedFontsPopup::textFont() const
{
    QFont font = QApplication::font();
    font.setWeight(QFont::Normal);
    return font;
}

void CSelectedFontsPopup::ShowAt(int x, int y, const QString& faceName, bool force)
{
    // On this path x and y are not used: the window appears again where it was, with its old size.
    if (m_laidOut && faceName == m_shownName && !force && m_style == m_layoutStyle) {
        show();
        return;
    }
    m_shownName = faceName;
    m_hotFace = GetFontListManager().FindFont(faceName);
    LayoutLines();
    setGeometry(x, y, m_box.width(), m_box.height());
    show();
    raise();
    repaint();
    m_layoutStyle = m_style;
}

void CSelectedFontsPopup::LayoutLines()
{
    m_showHeader = (m_style & CFontListBox::PopupFollowsMouse) && m_hotFace;
    m_listFaces = (m_style & CFontListBox::PopupListsSelected) && !m_selectedFaces.isEmpty();
    m_showSeparator = m_showHeader && m_listFaces;
    // The sense is reversed: the popup uses a face's own typeface exactly when the DrawInOwnFace
    // bit is clear.
    m_ownTypeface = !(m_style & CFontListBox::DrawInOwnFace);
    const bool names = m_style & CFontListBox::PopupShowsNames;
    auto faceLine = [&](CFontItem* face) {
        return Line{names ? face->GetFaceName() : QString::fromLatin1(kSampleText), m_ownTypeface ? face : nullptr};
    };

    m_lines.clear();
    if (m_showHeader)
        m_lines.append(faceLine(m_hotFace));
    m_listedCount = 0;
    m_overflow = false;
    if (m_listFaces) {
        for (CFontItem* face : m_selectedFaces) {
            // Tested before adding, so the overflow line appears only if a further face exists:
            // with a maximum of 10, ten faces give ten lines and eleven give ten plus the overflow
            // line.
            if (m_listedCount == m_maxFaces) {
                m_overflow = true;
                m_lines.append(Line{QString::fromLatin1(kOverflowText), nullptr});
                break;
            }
            m_lines.append(faceLine(face));
            ++m_listedCount;
        }
    }
    QSizeF box(1, 1);
    for (const Line& line : m_lines)
        box = box.expandedTo(measure(line));
    m_box = QSize(int(std::ceil(box.width())), int(std::ceil(box.height())));
    // All lines share the largest size. A header and two faces, at most 120.2 by 14.3, round up to
    // 121 by 15, so the window is 130 wide and 15 * 3 + 9 + 5 = 59 high.
    const int height = m_box.height() * int(m_lines.size()) + kPadding + (m_showSeparator ? kSeparator : 0);
    m_box = QSize(m_box.width() + kPadding, height);
    m_laidOut = true;
}

// Must choose the font just as drawLine does, including the fallback to the text font, or the text
// will not fit its line.
QSizeF CSelectedFontsPopup::measure(const Line& line)
{
    if (line.face) {
        if (const QRawFont* font = line.face->GetFontShowing(0, line.text))
            return {CFontItem::TextWidth(*font, line.text), font->ascent() + font->descent()};
    }
    const QFontMetricsF metrics(textFont());
    return {metrics.horizontalAdvance(line.text), metrics.height()};
}

void CSelectedFontsPopup::drawLine(QPainter& painter, const Line& line, const QRectF& box)
{
    if (line.face) {
        if (const QRawFont* font = line.face->GetFontShowing(0, line.text)) {
            // Centres the line and finds its baseline: with height 20, ascent 11 and descent 4,
            // the top is 2.5 and the baseline 13.5 below the box's top.
            const qreal top = box.top() + (box.height() - font->ascent() - font->descent()) / 2;
            CFontItem::DrawText(&painter, *font, QPointF(box.left(), top + font->ascent()), line.text);
            return;
        }
    }
    painter.setFont(textFont());
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line.text);
}

void CSelectedFontsPopup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::ToolTipBase));
    painter.setPen(palette().color(QPalette::ToolTipText));
    // Reverses the height sum in LayoutLines: (59 - 9 - 5) / 3 gives 15 again. The test for no
    // lines avoids a division by zero.
    const int lineHeight =
        m_lines.isEmpty() ? 0 : (height() - kPadding - (m_showSeparator ? kSeparator : 0)) / int(m_lines.size());
    qreal y = kTextLeft;
    for (int i = 0; i < m_lines.size(); ++i) {
        drawLine(painter, m_lines.at(i), QRectF(kTextLeft, y, width() - kPadding, lineHeight));
        y += lineHeight;
        if (i == 0 && m_showSeparator) {
            painter.setPen(palette().color(QPalette::Mid));
            painter.drawLine(QPointF(0, y + 2.5), QPointF(width(), y + 2.5));
            painter.setPen(palette().color(QPalette::ToolTipText));
            y += kSeparator;
        }
    }
    painter.setPen(palette().color(QPalette::Shadow));
    // drawRect's outline reaches one pixel past the rectangle at the right and bottom, so it is
    // made smaller to stay visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

QStringList CSelectedFontsPopup::GetLineTexts() const
{
    QStringList texts;
    for (const Line& line : m_lines)
        texts.append(line.text);
    return texts;
}
