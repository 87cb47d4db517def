#pragma once

#include "controls/colour/CColorPicker.h"

#include <QRect>
#include <QWidget>

#include <functional>
#include <optional>

// The popup of CColorPicker: a grid of 40 named colours, ten to a row, an
// "Automatic" cell above and a custom cell below that opens the colour
// dialog. The mouse and the arrow keys move a highlight; a button release
// inside, Return or Space accepts; Escape, a click outside or leaving the
// application cancels. It deletes itself when it closes.
class CColorPickerPopup : public QWidget
{
    Q_OBJECT
public:
    struct NamedColor {
        COLORREF color;
        const char* name;
    };
    static constexpr int kColorCount = 40;
    static constexpr int kColumns = 10;
    // Cell indexes besides the colours 0 to 39.
    enum Cell { NoCell = -1, CustomCell = -2, AutomaticCell = -3 };

    // Asks for a custom colour starting from `initial`; nothing when the
    // user cancels. Tests put a script here; by default the colour dialog.
    using CustomColorChooser = std::function<std::optional<COLORREF>(COLORREF initial, QWidget* parent)>;
    static void SetCustomColorChooser(CustomColorChooser chooser);

    // Opens at `position` (screen) for the picker's colour; empty texts
    // leave their cells out.
    CColorPickerPopup(const QPoint& position, COLORREF color, CColorPicker* picker, const QString& automaticText,
                      const QString& customText);
    ~CColorPickerPopup() override;

    static const NamedColor& TableColor(int index);

    int GetHighlightedCell() const { return m_highlighted; }
    int GetChosenCell() const { return m_chosen; }
    COLORREF GetCurrentColor() const { return m_currentColor; }
    QRect CellRect(int cell) const;
    int CellAt(const QPoint& point) const;
    int CellIndex(int row, int column) const;
    int CellRow(int cell) const;
    int CellColumn(int cell) const;
    // The tool tip of a cell: the colour's name; empty for the text cells.
    QString CellTip(int cell) const;

    void MoveHighlight(int cell);
    void Finish(bool accept);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void LayOut(const QPoint& position);
    int FindChosenCell(COLORREF color) const;
    int cellAfterGrid() const;
    int cellBeforeGrid() const;
    void paintCell(QPainter& painter, int cell);

    CColorPicker* m_picker;
    QString m_automaticText;
    QString m_customText;
    int m_boxSize = 18;
    int m_margin = 2;
    int m_rows = 4;
    int m_highlighted = NoCell;
    int m_chosen = NoCell;
    QRect m_automaticRect;
    QRect m_customRect;
    COLORREF m_initialColor;
    COLORREF m_currentColor;
    bool m_finished = false;
};
