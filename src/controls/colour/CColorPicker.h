#pragma once

#include <QPointer>
#include <QPushButton>
#include <QString>

class CColorPickerPopup;

// A colour as the settings store it: red in the low byte, then green, then
// blue; CColorPicker::CLR_DEFAULT stands for "automatic".
using COLORREF = quint32;

// A push button showing a colour swatch and a drop-down arrow. A click
// opens CColorPickerPopup under it: 40 named colours, "Automatic" above
// them and a cell below that opens the colour dialog. The chosen colour
// becomes the button's.
//
// The picker reports to its owner with signals: changed for every colour
// the popup highlights (and after an accepted choice that changed the
// colour), opened, closed, and then accepted or cancelled.
class CColorPicker : public QPushButton
{
    Q_OBJECT
public:
    static constexpr COLORREF CLR_DEFAULT = 0xFF000000;
    enum Mode { LabelColor = 1, FillColor = 2 };

    explicit CColorPicker(QWidget* parent = nullptr);
    ~CColorPicker() override;

    // The colour the picker edits: the fill colour (the label colour in mode 1).
    COLORREF GetColor() const;
    void SetColor(COLORREF color);

    COLORREF GetFillColor() const { return m_fillColor; }
    void SetFillColor(COLORREF color);
    COLORREF GetLabelColor() const { return m_labelColor; }
    void SetLabelColor(COLORREF color);

    // Texts of the popup's two text cells; an empty text leaves the cell out.
    void SetAutomaticText(const QString& text);
    void SetCustomText(const QString& text);
    const QString& GetAutomaticText() const { return m_automaticText; }
    const QString& GetCustomText() const { return m_customText; }

    // Whether the picker takes each colour the popup highlights.
    void SetTrackSelection(bool track) { m_trackSelection = track; }
    bool IsPopupOpen() const { return m_popupOpen; }
    // The open popup, or null.
    CColorPickerPopup* GetPopup() const { return m_popup; }

    // Fixes the height and a minimum width from the arrow's size.
    void FitWindow();

    // Called by the popup.
    void OnPopupChange(COLORREF color);
    void OnPopupAccept(COLORREF color);
    void OnPopupCancel(COLORREF color);

    static QColor ToQColor(COLORREF color);
    static COLORREF FromQColor(const QColor& color);
    static constexpr COLORREF MakeColor(int red, int green, int blue)
    {
        return COLORREF(red) | (COLORREF(green) << 8) | (COLORREF(blue) << 16);
    }

signals:
    void pickerChanged(COLORREF color);
    void pickerOpened(COLORREF color);
    void pickerClosed(COLORREF color);
    void pickerAccepted(COLORREF color);
    void pickerCancelled(COLORREF color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void OnClicked();
    int arrowSide() const;

    bool m_popupOpen = false;
    bool m_trackSelection = false;
    COLORREF m_fillColor;
    COLORREF m_labelColor;
    int m_mode = FillColor;
    QString m_automaticText;
    QString m_customText;
    QPointer<CColorPickerPopup> m_popup;
};

// Moves a colour between a page's value and its picker: into the value
// when saving, into the picker otherwise.
void DDX_ColorPicker(bool saving, CColorPicker* picker, COLORREF& value);
