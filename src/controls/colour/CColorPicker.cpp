/*
 * Draws a push button with a colour swatch and a drop-down arrow, and opens a popup to choose the
 * colour. A click creates the popup with the current colour; its choices come back through
 * OnPopupChange, OnPopupAccept and OnPopupCancel, which update the colour and emit signals.
 * GetColor and SetColor work on the fill or the label colour, as m_mode says, while painting uses
 * both.
 */
#include "controls/colour/CColorPicker.h"

#include "controls/colour/CColorPickerPopup.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

CColorPicker::CColorPicker(QWidget* parent)
    : QPushButton(parent)
    , m_fillColor(FromQColor(palette().color(QPalette::Button)))
    , m_labelColor(FromQColor(palette().color(QPalette::ButtonText)))
    , m_automaticText(QStringLiteral("Automatic"))
    , m_customText(QStringLiteral("Customize..."))
{
    connect(this, &QPushButton::clicked, this, &CColorPicker::OnClicked);
    FitWindow();
}

CColorPicker::~CColorPicker()
{
    delete m_popup;
}

// Red sits in the low byte: 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
QColor CColorPicker::ToQColor(COLORREF color)
{
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

COLORREF CColorPicker::FromQColor(const QColor& color)
{
    return MakeColor(color.red(), color.green(), color.blue());
}

COLORREF CColorPicker::GetColor() const
{
    return m_mode == LabelColor ? m_labelColor : m_fillColor;
}

void CColorPicker::SetColor(COLORREF color)
{
    if (m_mode == LabelColor)
        SetLabelColor(color);
    else
        SetFillColor(color);
}

void CColorPicker::SetFillColor(COLORREF color)
{
    m_fillColor = color;
    repaint();
}

void CColorPicker::SetLabelColor(COLORREF color)
{
    m_labelColor = color;
    repaint();
}

void CColorPicker::SetAutomaticText(const QString& text)
{
    m_automaticText = text;
}

void CColorPicker::SetCustomText(const QString& text)
{
    m_customText = text;
}

int CColorPicker::arrowSide() const
{
    return std::max(style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this), 10);
}

void CColorPicker::FitWindow()
{
    // The arrow is square: a side of 16 gives a height of 20 and a minimum width of 36, room for
    // two such squares.
    const int side = arrowSide();
    setFixedHeight(side + 4);
    setMinimumWidth(4 + 2 * side);
}

void CColorPicker::OnClicked()
{
    // Keeps the button drawn sunken until OnPopupAccept or OnPopupCancel clears it.
    m_popupOpen = true;
    update();
    m_popup = new CColorPickerPopup(mapToGlobal(rect().bottomLeft() + QPoint(0, 1)), GetColor(), this, m_automaticText,
                                    m_customText);
    emit pickerOpened(GetColor());
}

void CColorPicker::OnPopupChange(COLORREF color)
{
    // Without tracking, listeners hear of the colour but the button keeps its own until the popup
    // is accepted.
    if (m_trackSelection)
        SetColor(color);
    emit pickerChanged(color);
}

void CColorPicker::OnPopupAccept(COLORREF color)
{
    m_popupOpen = false;
    // Must be read before SetColor. A colour that tracking has already applied equals it, so
    // pickerChanged is not emitted again.
    const COLORREF before = GetColor();
    SetColor(color);
    emit pickerClosed(color);
    emit pickerAccepted(color);
    if (color != before)
        emit pickerChanged(color);
}

void CColorPicker::OnPopupCancel(COLORREF color)
{
    m_popupOpen = false;
    SetColor(color);
    emit pickerClosed(color);
    emit pickerCancelled(color);
}

void CColorPicker::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    if (m_popupOpen)
        option.state |= QStyle::State_Sunken;
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    const bool pressed = option.state & QStyle::State_Sunken;
    const int side = arrowSide();
    // At width 100 and side 16 the arrow starts at 82, the divider is drawn at 81 and the swatch
    // covers 4 to 77.
    QRect arrow(width() - side - 2, 2, side, height() - 4);
    if (pressed)
        arrow.translate(1, 1);
    QStyleOption arrowOption = option;
    arrowOption.rect = arrow.adjusted(3, 3, -3, -3);
    painter.drawPrimitive(QStyle::PE_IndicatorArrowDown, arrowOption);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(arrow.left() - 1, arrow.top() + 2, arrow.left() - 1, arrow.bottom() - 2);

    QRect swatch(4, 4, arrow.left() - 4 - 4, height() - 8);
    if (pressed)
        swatch.translate(1, 1);
    // CLR_DEFAULT marks the automatic colour, so it is tested for here and not passed to ToQColor.
    const bool automatic = m_fillColor == CLR_DEFAULT;
    painter.fillRect(swatch, !isEnabled() || automatic ? palette().color(QPalette::Button) : ToQColor(m_fillColor));
    painter.setPen(isEnabled() ? palette().color(QPalette::Shadow) : palette().color(QPalette::Mid));
    // A one-pixel pen draws the right and bottom edges just outside the rectangle, hence the
    // shrinking by one.
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
    if (!text().isEmpty()) {
        painter.setPen(m_labelColor == CLR_DEFAULT ? QColor(Qt::black) : ToQColor(m_labelColor));
        if (!isEnabled())
            painter.setPen(palette().color(QPalette::Disabled, QPalette::ButtonText));
        painter.drawText(swatch, Qt::AlignCenter | Qt::TextSingleLine, text());
    }
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = swatch.adjusted(-2, -2, 2, 2);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

void DDX_ColorPicker(bool saving, CColorPicker* picker, COLORREF& value)
{
    if (!picker)
        return;
    if (saving)
        value = picker->GetColor();
    else
        picker->SetColor(value);
}
