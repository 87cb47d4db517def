#pragma once

#include "controls/menus/UxMenu.h"

#include <QProxyStyle>

// The drawing of UxMenu items in the classic or the flat look. Only menus
// use it; everything else goes to the application's style.
class UxMenuStyle : public QProxyStyle
{
    Q_OBJECT

public:
    explicit UxMenuStyle(UxMenu::Look look);

    // One style per look for the process.
    static UxMenuStyle* ForLook(UxMenu::Look look);

    UxMenu::Look MenuLook() const { return m_look; }

    // The width of an item with this text ("label\tshortcut") in a look.
    static int ItemWidth(const QFontMetrics& metrics, const QString& text, UxMenu::Look look);
    // The height of an item, or of a separator.
    static int ItemHeight(const QFontMetrics& metrics, bool separator, UxMenu::Look look);

    // A tick of seven one-pixel strokes (3 pixels long, 2 when short).
    static void DrawTick(QPainter* painter, int x, int y, const QColor& colour, bool shortTick);
    static void DrawOptionDot(QPainter* painter, int x, int y, const QColor& colour);
    // The image's shape in the shadow colour with a highlight edge one
    // pixel right and down; light pixels count as background.
    static void DrawEmbossedImage(QPainter* painter, int x, int y, const QImage& image, const QColor& face,
                                  const QColor& highlight, const QColor& shadow);

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;

private:
    void DrawFlatItem(const QStyleOptionMenuItem* option, QPainter* painter, const QWidget* widget) const;
    void DrawClassicItem(const QStyleOptionMenuItem* option, QPainter* painter, const QWidget* widget) const;
    void DrawItemText(const QStyleOptionMenuItem* option, QPainter* painter, const QRect& textRect,
                      const QColor& colour) const;
    void DrawSubmenuArrow(const QStyleOptionMenuItem* option, QPainter* painter, const QColor& colour) const;

    UxMenu::Look m_look;
};
