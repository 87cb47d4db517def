/*
 * Lays out, paints and drives a drop-down grid of colour cells with an optional text cell above it
 * and another below. Everything works on cell numbers: 0 to 39 for the table, negative codes for
 * the text cells, with CellRect as the one source of geometry for painting, hit testing and tool
 * tips. Mouse moves and arrow keys go through MoveHighlight, which reports a preview to the
 * picker. Accepting, cancelling and closing all meet in Finish, which reports a single result and
 * then closes the widget. LayOut must run before anything asks for a rectangle.
 */
#include "controls/colour/CColorPickerPopup.h"

#include <QApplication>
#include <QColorDialog>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QToolTip>

namespace {

using Named = CColorPickerPopup::NamedColor;

// The position in the table is the cell number and so the place in the grid: with ten to a row,
// entry 10, "Dark yellow", starts the second row. Reordering entries moves cells on the screen and
// changes what the arrow keys reach.
constexpr Named kColors[CColorPickerPopup::kColorCount] = {
    {CColorPicker::MakeColor(0, 0, 0), "Black"},
    {CColorPicker::MakeColor(165, 42, 0), "Brown"},
    {CColorPicker::MakeColor(0, 64, 64), "Dark Olive Green"},
    {CColorPicker::MakeColor(0, 85, 0), "Dark Green"},
    {CColorPicker::MakeColor(0, 0, 94), "Dark Teal"},
    {CColorPicker::MakeColor(0, 0, 139), "Dark blue"},
    {CColorPicker::MakeColor(75, 0, 130), "Indigo"},
    {CColorPicker::MakeColor(40, 40, 40), "Dark grey"},
    {CColorPicker::MakeColor(139, 0, 0), "Dark red"},
    {CColorPicker::MakeColor(255, 104, 32), "Orange"},
    {CColorPicker::MakeColor(139, 139, 0), "Dark yellow"},
    {CColorPicker::MakeColor(0, 147, 0), "Green"},
    {CColorPicker::MakeColor(56, 142, 142), "Teal"},
    {CColorPicker::MakeColor(0, 0, 255), "Blue"},
    {CColorPicker::MakeColor(123, 123, 192), "Blue-grey"},
    {CColorPicker::MakeColor(102, 102, 102), "Grey - 40"},
    {CColorPicker::MakeColor(255, 0, 0), "Red"},
    {CColorPicker::MakeColor(255, 173, 91), "Light orange"},
    {CColorPicker::MakeColor(50, 205, 50), "Lime"},
    {CColorPicker::MakeColor(60, 179, 113), "Sea green"},
    {CColorPicker::MakeColor(127, 255, 212), "Aqua"},
    {CColorPicker::MakeColor(125, 158, 192), "Light blue"},
    {CColorPicker::MakeColor(128, 0, 128), "Violet"},
    {CColorPicker::MakeColor(127, 127, 127), "Grey - 50"},
    {CColorPicker::MakeColor(255, 192, 203), "Pink"},
    {CColorPicker::MakeColor(255, 215, 0), "Gold"},
    {CColorPicker::MakeColor(255, 255, 0), "Yellow"},
    {CColorPicker::MakeColor(0, 255, 0), "Bright green"},
    {CColorPicker::MakeColor(64, 224, 208), "Turquoise"},
    {CColorPicker::MakeColor(192, 255, 255), "Skyblue"},
    {CColorPicker::MakeColor(72, 0, 72), "Plum"},
    {CColorPicker::MakeColor(192, 192, 192), "Light grey"},
    {CColorPicker::MakeColor(255, 228, 225), "Rose"},
    {CColorPicker::MakeColor(210, 180, 140), "Tan"},
    {CColorPicker::MakeColor(255, 255, 224), "Light yellow"},
    {CColorPicker::MakeColor(152, 251, 152), "Pale green "},
    {CColorPicker::MakeColor(175, 238, 238), "Pale turquoise"},
    {CColorPicker::MakeColor(104, 131, 139), "Pale blue"},
    {CColorPicker::MakeColor(230, 230, 250), "Lavender"},
    {CColorPicker::MakeColor(255, 255, 255), "White"},
};

std::optional<COLORREF> runColorDialog(COLORREF initial, QWidget* parent)
{
    // CLR_DEFAULT is a marker rather than a real colour, so the dialog starts from black in its
    // place.
    const QColor start = initial == CColorPicker::CLR_DEFAULT ? QColor(Qt::black) : CColorPicker::ToQColor(initial);
    const QColor chosen = QColorDialog::getColor(start, parent);
    // An invalid QColor is how QColorDialog reports a cancel; it becomes an empty optional, so
    // that black stays a possible choice.
    if (!chosen.isValid())
        return std::nullopt;
    return CColorPicker::FromQColor(chosen);
}

CColorPickerPopup::CustomColorChooser& customChooser()
{
    // One chooser is shared by all popups. It is created on first use and handed out by reference,
    // which is how SetCustomColorChooser can replace it.
    static CColorPickerPopup::CustomColorChooser chooser = runColorDialog;
    return chooser;
}

} // namespace

void CColorPickerPopup::SetCustomColorChooser(CustomColorChooser chooser)
{
    // An empty function puts the colour dialog back, so the stored chooser can be called without a
    // test.
    customChooser() = chooser ? std::move(chooser) : CustomColorChooser(runColorDialog);
}

// The picker is both the Qt parent and the receiver of the reports. The current colour starts as
// the initial one, so accepting before anything is highlighted returns the colour unchanged.
CColorPickerPopup::CColorPickerPopup(const QPoint& position, COLORREF color, CColorPicker* picker,
                                     const QString& automaticText, const QString& customText)
    : QWidget(picker, Qt::Popup)
    , m_picker(picker)
    , m_automaticText(automaticText)
    , m_customText(customText)
    , m_margin(std::max(2, style()->pixelMetric(QStyle::PM_DefaultFrameWidth)))
    , m_initialColor(color)
    , m_currentColor(color)
{
    // The close() at the end of Finish also disposes of the object, so nobody else may delete it
    // after closing, and a pointer kept to it has to notice its destruction.
    setAttribute(Qt::WA_DeleteOnClose);
    // Without tracking, Qt sends move events only while a button is held, and the highlight would
    // not follow a hovering pointer.
    setMouseTracking(true);
    LayOut(position);
    m_chosen = FindChosenCell(color);
    show();
    setFocus();
}

CColorPickerPopup::~CColorPickerPopup() = default;

const CColorPickerPopup::NamedColor& CColorPickerPopup::TableColor(int index)
{
    // The index is not checked; it must be from 0 to kColorCount - 1.
    return kColors[index];
}

void CColorPickerPopup::LayOut(const QPoint& position)
{
    // Example with a margin of 2, both texts present and a font 15 high: the bare grid is 184 by
    // 76 and a text needs a height of 25. The automatic cell brings the window to 105, and the
    // custom cell starts at y = 105, is 23 high and brings it to 132.
    const int m = m_margin;
    const int b = m_boxSize;
    QSize text(0, 0);
    const QFontMetrics metrics(font());
    // Both text cells are sized from the larger of the two texts. The automatic cell's width
    // therefore still fits after the custom cell has had its turn at widening the window.
    for (const QString& t : {m_automaticText, m_customText}) {
        if (!t.isEmpty())
            text = text.expandedTo(QSize(metrics.horizontalAdvance(t), metrics.height()));
    }
    if (!text.isEmpty())
        text += QSize(2 * m, 4 * m + 2);
    // Rounds up, so a last row that is only partly filled still gets its height.
    m_rows = kColorCount / kColumns + (kColorCount % kColumns ? 1 : 0);
    QRect window(position, QSize(kColumns * b + 2 * m, m_rows * b + 2 * m));
    if (!m_automaticText.isEmpty()) {
        window.setWidth(std::max(window.width(), text.width()));
        m_automaticRect = QRect(m, m, window.width() - 2 * m, text.height());
        window.setHeight(window.height() + m_automaticRect.height() + 2 * m);
    }
    if (!m_customText.isEmpty()) {
        window.setWidth(std::max(window.width(), text.width()));
        // The top is the window height reached so far, which puts the cell below the grid whether
        // or not there is an automatic cell. The height has to grow after this line, not before.
        m_customRect = QRect(m, window.height(), window.width() - 2 * m, text.height() - m);
        window.setHeight(window.height() + m_customRect.height() + 2 * m);
    }
    // Keep it on the screen; near the bottom it opens above the button.
    const QScreen* screen = m_picker ? m_picker->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen->availableGeometry();
    // The right edge is corrected before the left one, so a popup wider than the screen ends up
    // with its left side visible.
    if (window.right() > available.right())
        window.moveLeft(window.left() - (window.right() - available.right()));
    if (window.left() < available.left())
        window.moveLeft(available.left());
    // The position is the point just under the button, so going up by the button's height and the
    // popup's own height puts the popup's lower edge at the button's top.
    if (window.bottom() > available.bottom())
        window.moveTop(window.top() - (m_picker ? m_picker->height() : 0) - window.height());
    setGeometry(window);
}

QRect CColorPickerPopup::CellRect(int cell) const
{
    // A text cell that is left out falls through to the range check below and gets an empty
    // rectangle, which contains no point, so CellAt cannot return it.
    if (cell == AutomaticCell && !m_automaticText.isEmpty())
        return m_automaticRect;
    if (cell == CustomCell && !m_customText.isEmpty())
        return m_customRect;
    if (cell < 0 || cell >= kColorCount)
        return {};
    // The grid moves down by the automatic cell and one margin. Without that cell and with a
    // margin of 2, cell 23 is column 3 of row 2, at x = 56 and y = 38.
    const int top = m_automaticText.isEmpty() ? 0 : m_automaticRect.height() + m_margin;
    return QRect((cell % kColumns) * m_boxSize + m_margin, (cell / kColumns) * m_boxSize + m_margin + top, m_boxSize,
                 m_boxSize);
}

int CColorPickerPopup::CellAt(const QPoint& point) const
{
    for (int cell : {int(CustomCell), int(AutomaticCell)}) {
        if (CellRect(cell).contains(point))
            return cell;
    }
    for (int cell = 0; cell < kColorCount; ++cell) {
        if (CellRect(cell).contains(point))
            return cell;
    }
    return NoCell;
}

int CColorPickerPopup::CellIndex(int row, int column) const
{
    // A text cell's code in either argument is enough to select it, because such a cell has no
    // real row or column. If its text is empty, the negative code ends as NoCell below.
    if ((row == CustomCell || column == CustomCell) && !m_customText.isEmpty())
        return CustomCell;
    if ((row == AutomaticCell || column == AutomaticCell) && !m_automaticText.isEmpty())
        return AutomaticCell;
    if (row < 0 || column < 0 || column >= kColumns || row * kColumns + column >= kColorCount)
        return NoCell;
    return row * kColumns + column;
}

int CColorPickerPopup::CellRow(int cell) const
{
    // Asking CellIndex for the cell's own code tests whether that text cell is present; one that
    // is left out has NoCell as its row.
    if (cell == CustomCell || cell == AutomaticCell)
        return CellIndex(cell, cell) == cell ? cell : NoCell;
    return cell < 0 || cell >= kColorCount ? NoCell : cell / kColumns;
}

int CColorPickerPopup::CellColumn(int cell) const
{
    if (cell == CustomCell || cell == AutomaticCell)
        return CellIndex(cell, cell) == cell ? cell : NoCell;
    return cell < 0 || cell >= kColorCount ? NoCell : cell % kColumns;
}

QString CColorPickerPopup::CellTip(int cell) const
{
    return cell >= 0 && cell < kColorCount ? QString::fromLatin1(kColors[cell].name) : QString();
}

int CColorPickerPopup::FindChosenCell(COLORREF color) const
{
    // Without an automatic cell the marker matches no table entry, as its high byte is set, and
    // the search ends at the custom cell or at NoCell.
    if (color == CColorPicker::CLR_DEFAULT && !m_automaticText.isEmpty())
        return AutomaticCell;
    for (int i = 0; i < kColorCount; ++i) {
        if (kColors[i].color == color)
            return i;
    }
    // A colour outside the table counts as a custom one, so the custom cell is marked as chosen
    // when there is one.
    return m_customText.isEmpty() ? NoCell : CustomCell;
}

// Takes a table index or the code of a text cell, not NoCell, since any value other than the two
// text codes is used to index the table.
void CColorPickerPopup::MoveHighlight(int cell)
{
    m_highlighted = cell;
    update();
    // The custom cell has no colour until the chooser has run, so the preview goes back to the
    // initial colour. m_currentColor may keep an earlier highlight here; Finish overwrites it
    // whichever way the choice ends.
    if (cell == CustomCell) {
        m_picker->OnPopupChange(m_initialColor);
        return;
    }
    m_currentColor = cell == AutomaticCell ? CColorPicker::CLR_DEFAULT : kColors[cell].color;
    m_picker->OnPopupChange(m_currentColor);
}

// Where a move past the end of the grid lands, and past its start.
int CColorPickerPopup::cellAfterGrid() const
{
    // Forward order is grid, custom, automatic and then the grid again from cell 0; cells that are
    // left out are skipped.
    if (!m_customText.isEmpty())
        return CustomCell;
    return m_automaticText.isEmpty() ? 0 : int(AutomaticCell);
}

int CColorPickerPopup::cellBeforeGrid() const
{
    // The reverse of cellAfterGrid: automatic, custom, then the last colour.
    if (!m_automaticText.isEmpty())
        return AutomaticCell;
    return m_customText.isEmpty() ? kColorCount - 1 : int(CustomCell);
}

void CColorPickerPopup::keyPressEvent(QKeyEvent* event)
{
    const int last = kColorCount - 1;
    const int cell = m_highlighted;
    const int row = CellRow(cell);
    const int column = CellColumn(cell);
    const bool hasAutomatic = !m_automaticText.isEmpty();
    const bool hasCustom = !m_customText.isEmpty();
    // CellIndex returns NoCell for a step beyond the last row, and this turns it into the cell
    // that follows the grid. Down from 35 asks for row 4, column 5, which would be 45, and so
    // leaves the grid.
    auto orGrid = [this](int next) { return next >= 0 && next < kColorCount ? next : cellAfterGrid(); };
    // With nothing highlighted, row and column are both -1. Down and Right then land on
    // cellAfterGrid, Up and Left on cellBeforeGrid, so MoveHighlight gets a real cell from every
    // arrow key.
    int next = NoCell;
    switch (event->key()) {
    case Qt::Key_Down:
        if (cell == AutomaticCell)
            next = 0;
        else if (cell == CustomCell)
            next = hasAutomatic ? int(AutomaticCell) : 0;
        else
            next = orGrid(CellIndex(row + 1, column));
        break;
    case Qt::Key_Up:
        if (cell == AutomaticCell)
            next = hasCustom ? int(CustomCell) : last;
        else if (cell == CustomCell)
            next = last;
        else
            next = row > 0 ? CellIndex(row - 1, column) : cellBeforeGrid();
        break;
    case Qt::Key_Right:
        if (cell == AutomaticCell)
            next = 0;
        else if (cell == CustomCell)
            next = hasAutomatic ? int(AutomaticCell) : 0;
        else
            next = orGrid(column < kColumns - 1 ? CellIndex(row, column + 1) : CellIndex(row + 1, 0));
        break;
    case Qt::Key_Left:
        if (cell == AutomaticCell)
            next = hasCustom ? int(CustomCell) : last;
        else if (cell == CustomCell)
            next = last;
        else if (column > 0)
            next = CellIndex(row, column - 1);
        else
            next = row > 0 ? CellIndex(row - 1, kColumns - 1) : cellBeforeGrid();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: Finish(true); return;
    case Qt::Key_Escape: Finish(false); return;
    default: QWidget::keyPressEvent(event); return;
    }
    // Only the arrow keys get here; the other cases have returned.
    MoveHighlight(next);
}

void CColorPickerPopup::mouseMoveEvent(QMouseEvent* event)
{
    const int cell = CellAt(event->position().toPoint());
    // Gaps keep the last highlight, and staying within a cell sends no repeated preview to the
    // picker.
    if (cell != NoCell && cell != m_highlighted)
        MoveHighlight(cell);
    QWidget::mouseMoveEvent(event);
}

void CColorPickerPopup::mouseReleaseEvent(QMouseEvent* event)
{
    // The release accepts whatever is highlighted, without looking up the cell again. A release on
    // the margin therefore takes the last cell the pointer was on.
    Finish(rect().contains(event->position().toPoint()));
}

void CColorPickerPopup::Finish(bool accept)
{
    // Closing comes back here through closeEvent, so the flag is set before anything else happens.
    // It keeps a finished choice from being followed by a cancel.
    if (m_finished)
        return;
    m_finished = true;
    // An open popup holds the mouse and keyboard, so it has to go before the chooser shows a
    // dialog.
    hide();
    if (accept && m_highlighted == CustomCell) {
        if (const std::optional<COLORREF> custom = customChooser()(m_initialColor, m_picker->window()))
            m_currentColor = *custom;
        else
            accept = false;
    }
    // A cancel reports the colour the popup was opened with, not the last preview.
    if (!accept)
        m_currentColor = m_initialColor;
    if (accept)
        m_picker->OnPopupAccept(m_currentColor);
    else
        m_picker->OnPopupCancel(m_currentColor);
    // Closing comes last because it leads to deletion; the picker's handlers run while the popup
    // still exists.
    close();
}

void CColorPickerPopup::closeEvent(QCloseEvent* event)
{
    // Closed from outside (a click elsewhere, the application deactivated).
    Finish(false);
    QWidget::closeEvent(event);
}

bool CColorPickerPopup::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int cell = CellAt(help->pos());
        // Text cells and gaps have negative numbers and hide any tip still showing. The rectangle
        // passed along makes Qt drop the tip once the pointer leaves that cell.
        if (cell >= 0)
            QToolTip::showText(help->globalPos(), CellTip(cell), this, CellRect(cell));
        else
            QToolTip::hideText();
        return true;
    }
    if (event->type() == QEvent::ApplicationDeactivate)
        Finish(false);
    return QWidget::event(event);
}

void CColorPickerPopup::paintCell(QPainter& painter, int cell)
{
    const QRect box = CellRect(cell);
    const bool highlighted = cell == m_highlighted;
    // The highlight wins over the chosen mark when both fall on one cell; the mark shows again
    // when the highlight moves on.
    const bool chosenOnly = cell == m_chosen && !highlighted;
    const QPalette& colours = palette();
    // Grid cells touch each other, so their frames are drawn one pixel inside; text cells use
    // their whole rectangle.
    QRect inner = cell < 0 ? box : box.adjusted(1, 1, -1, -1);
    if (highlighted || chosenOnly) {
        QColor fill = highlighted ? colours.color(QPalette::Highlight) : colours.color(QPalette::Midlight);
        fill.setAlpha(highlighted ? 60 : 255);
        painter.fillRect(inner, fill);
        painter.setPen(highlighted ? colours.color(QPalette::Highlight) : colours.color(QPalette::Dark));
        // A one-pixel pen draws a rectangle one pixel larger than its size, hence the -1 on the
        // right and bottom.
        painter.drawRect(inner.adjusted(0, 0, -1, -1));
    }
    if (cell >= 0) {
        // With an 18-pixel box and a margin of 2 this leaves a swatch of 12 by 12, with room
        // around it for the highlight to show.
        const QRect swatch = box.adjusted(m_margin + 1, m_margin + 1, -m_margin - 1, -m_margin - 1);
        painter.fillRect(swatch, CColorPicker::ToQColor(kColors[cell].color));
        painter.setPen(colours.color(QPalette::Shadow));
        painter.drawRect(swatch.adjusted(0, 0, -1, -1));
        return;
    }
    if (cell == AutomaticCell) {
        painter.setPen(colours.color(QPalette::Mid));
        painter.drawRect(inner.adjusted(2 * m_margin, 2 * m_margin, -2 * m_margin - 1, -2 * m_margin - 1));
    }
    painter.setPen(colours.color(QPalette::ButtonText));
    painter.drawText(inner, Qt::AlignCenter | Qt::TextSingleLine,
                     cell == AutomaticCell ? m_automaticText : m_customText);
}

void CColorPickerPopup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    if (!m_automaticText.isEmpty())
        paintCell(painter, AutomaticCell);
    for (int cell = 0; cell < kColorCount; ++cell)
        paintCell(painter, cell);
    if (!m_customText.isEmpty()) {
        // A separator above the custom cell.
        const int y = m_customRect.top() - m_margin;
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(m_customRect.left() + 2 * m_margin, y, m_customRect.right() - 2 * m_margin, y);
        paintCell(painter, CustomCell);
    }
    // paintCell leaves its own pen set, so the pen is chosen again. The outer frame is drawn last
    // so that no cell covers it.
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
