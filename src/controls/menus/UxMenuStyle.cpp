/*
 * Measures and paints menu items in the flat and the classic look, passing everything it does not
 * handle to the underlying QProxyStyle. sizeFromContents and pixelMetric fix the space for an
 * item, and drawControl sends it to DrawFlatItem or DrawClassicItem, which share the helpers for
 * text, marks and arrows. Widths used for measuring and offsets used for painting both build on
 * UxMenu::ImageSize, so a change to one side needs the same change on the other. Colours are taken
 * from the option's palette at each call, so a palette change needs no extra step.
 */
#include "controls/menus/UxMenuStyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionMenuItem>

#include <algorithm>
#include <cmath>

namespace {

struct MenuColours {
    QColor face; // the image column, the classic menu ground
    QColor paper; // the flat menu ground
    QColor select; // highlight
    QColor selectFill; // flat highlight fill
    QColor text;
    QColor grayText;
    QColor highlightText;
    QColor light;
    QColor shadow;
    QColor darkShadow;
};

// The Active group is used throughout, except for gray text, so the menu does not change colour
// when its window is inactive. The Tint and Shade results carry no alpha, but QColor's QRgb
// constructor ignores alpha and makes them opaque.
MenuColours coloursOf(const QPalette& palette)
{
    MenuColours c;
    c.face = palette.color(QPalette::Active, QPalette::Button);
    c.paper = QColor(UxMenu::ShadeColour(palette.color(QPalette::Active, QPalette::Base).rgb(), 0.02));
    c.select = palette.color(QPalette::Active, QPalette::Highlight);
    c.selectFill = QColor(UxMenu::TintColour(c.select.rgb(), 0.7));
    c.text = palette.color(QPalette::Active, QPalette::WindowText);
    c.grayText = palette.color(QPalette::Disabled, QPalette::WindowText);
    c.highlightText = palette.color(QPalette::Active, QPalette::HighlightedText);
    c.light = palette.color(QPalette::Active, QPalette::Light);
    c.shadow = palette.color(QPalette::Active, QPalette::Dark);
    c.darkShadow = palette.color(QPalette::Active, QPalette::Shadow);
    return c;
}

int imageWidth()
{
    return UxMenu::ImageSize().width();
}
int imageHeight()
{
    return UxMenu::ImageSize().height();
}
// The flat look's image column: 16 + 7 = 23 pixels for the default image size.
int barWidth()
{
    return imageWidth() + 7;
}

// A null result means "no image", which the callers test. The icon is always fetched in its normal
// state, because greying and fading are done by the drawing methods.
QImage itemImage(const QStyleOptionMenuItem* option, const QPainter* painter)
{
    if (option->icon.isNull())
        return QImage();
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QPixmap pixmap = option->icon.pixmap(UxMenu::ImageSize(), ratio, QIcon::Normal, QIcon::Off);
    // Centred in the image box, whatever its own size.
    QImage boxed(UxMenu::ImageSize() * ratio, QImage::Format_ARGB32);
    // Set before the painter is opened, so that the drawing below works in logical pixels. At
    // ratio 2 a 16 by 15 box has 32 by 30 real pixels.
    boxed.setDevicePixelRatio(ratio);
    boxed.fill(Qt::transparent);
    QPainter p(&boxed);
    const QSizeF size = pixmap.deviceIndependentSize();
    p.drawPixmap(QPointF((imageWidth() - size.width()) / 2, (imageHeight() - size.height()) / 2), pixmap);
    return boxed;
}

void outline(QPainter* painter, const QRect& rect, const QColor& colour)
{
    painter->setPen(colour);
    painter->setBrush(Qt::NoBrush);
    // drawRect with a one-pixel pen covers one pixel more than the given width and height, so the
    // rectangle is shrunk to keep the frame inside `rect`.
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
}

// A light top left with a dark bottom right looks raised, the reverse looks sunken. The second
// colour is drawn last and so owns the top right and bottom left corners.
void draw3dRect(QPainter* painter, const QRect& rect, const QColor& topLeft, const QColor& bottomRight)
{
    painter->setPen(topLeft);
    painter->drawLine(rect.topLeft(), rect.topRight());
    painter->drawLine(rect.topLeft(), rect.bottomLeft());
    painter->setPen(bottomRight);
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->drawLine(rect.topRight(), rect.bottomRight());
}

void drawEtchedLine(QPainter* painter, int left, int right, int y, const MenuColours& c)
{
    painter->setPen(c.shadow);
    painter->drawLine(left, y, right, y);
    painter->setPen(c.light);
    painter->drawLine(left, y + 1, right, y + 1);
}

// The menu's own check images apply only to a checked item without an icon, and only if the widget
// is a UxMenu. drawCheckImage does not test the cast again, so it may be called only after this
// returned true.
bool usesCheckImages(const QStyleOptionMenuItem* option, const QWidget* widget, bool hasImage)
{
    const auto* menu = qobject_cast<const UxMenu*>(widget);
    return menu && menu->CheckImages().size() == 2 && option->checked && !hasImage;
}

void drawCheckImage(QPainter* painter, const QPoint& at, const QWidget* widget, bool selected)
{
    painter->drawPixmap(at, qobject_cast<const UxMenu*>(widget)->CheckImages().at(selected ? 1 : 0));
}

} // namespace

UxMenuStyle::UxMenuStyle(UxMenu::Look look)
    : m_look(look)
{
}

// One style object per look, made on first use and shared by all menus.
UxMenuStyle* UxMenuStyle::ForLook(UxMenu::Look look)
{
    static UxMenuStyle* styles[2] = {nullptr, nullptr};
    UxMenuStyle*& style = styles[look == UxMenu::FlatLook ? 1 : 0];
    if (!style) {
        style = new UxMenuStyle(look);
        // The application owns the style, as the menus do not. When it is destroyed the slot is
        // emptied, so a later call makes a new style instead of returning a dead pointer. `style`
        // refers to a static array element, so the lambda may keep the reference after this
        // function returns.
        style->setParent(qApp);
        QObject::connect(style, &QObject::destroyed, [&style] { style = nullptr; });
    }
    return style;
}

// With a 16-pixel image, a label of 60 and a shortcut of 40 give 60 + 16 + 40 = 116; the flat look
// adds 23 + 8 for 147, the classic look 33 for 149.
int UxMenuStyle::ItemWidth(const QFontMetrics& metrics, const QString& text, UxMenu::Look look)
{
    const QString label = text.section(QLatin1Char('\t'), 0, 0);
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    int width = metrics.horizontalAdvance(QString(label).remove(QLatin1Char('&')));
    if (tab >= 0)
        width += imageWidth() + metrics.horizontalAdvance(text.mid(tab + 1));
    return width + (look == UxMenu::FlatLook ? barWidth() + 8 : 2 * imageWidth() + 1);
}

int UxMenuStyle::ItemHeight(const QFontMetrics& metrics, bool separator, UxMenu::Look look)
{
    const int pad = look == UxMenu::FlatLook ? 7 : 4;
    const int menuHeight = metrics.height() + 5;
    // A flat separator is 3 pixels high. A classic one takes about half an item: for a font height
    // of 17 and a 15-pixel image, max(19 / 2, 22 / 2) = 11.
    if (separator)
        return look == UxMenu::FlatLook ? 3 : std::max((imageHeight() + pad) / 2, menuHeight / 2);
    return std::max(menuHeight, imageHeight() + pad);
}

void UxMenuStyle::DrawTick(QPainter* painter, int x, int y, const QColor& colour, bool shortTick)
{
    static const int starts[7] = {2, 3, 4, 3, 2, 1, 0};
    static const int ends[7] = {5, 6, 7, 6, 5, 4, 3};
    // The tick is seven columns of three pixels each, two for the short form, stepping down for
    // the first three columns and then up. It fits in 7 by 7 pixels from x, y.
    for (int k = 0; k < 7; ++k)
        painter->fillRect(x + k, y + starts[k], 1, ends[k] - starts[k] - (shortTick ? 1 : 0), colour);
}

void UxMenuStyle::DrawOptionDot(QPainter* painter, int x, int y, const QColor& colour)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(colour);
    painter->setBrush(colour);
    // The half pixel puts the one-pixel outline on pixel centres, so the dot covers 6 by 6 pixels.
    painter->drawEllipse(QRectF(x + 0.5, y + 0.5, 5, 5));
    painter->restore();
}

// Turns the image into a flat silhouette and draws it twice, in the highlight colour one pixel
// down and right, then in the shadow colour on top. The order matters, since the highlight may
// show only as an edge.
void UxMenuStyle::DrawEmbossedImage(QPainter* painter, int x, int y, const QImage& image, const QColor& face,
                                    const QColor& highlight, const QColor& shadow)
{
    const QImage source = image.convertToFormat(QImage::Format_ARGB32);
    QImage lightShape(source.size(), QImage::Format_ARGB32);
    lightShape.fill(Qt::transparent);
    // The scale factor must be set before the copy for the dark shape is made, so that both are
    // drawn at the same logical size as the source.
    lightShape.setDevicePixelRatio(source.devicePixelRatio());
    QImage darkShape = lightShape;
    for (int row = 0; row < source.height(); ++row) {
        const auto* pixels = reinterpret_cast<const QRgb*>(source.constScanLine(row));
        for (int column = 0; column < source.width(); ++column) {
            // The alpha is forced to full because QColor::rgb() returns an opaque value; otherwise
            // the comparisons below would fail for partly transparent pixels.
            const QRgb pixel = pixels[column] | 0xFF000000;
            const bool background =
                qAlpha(pixels[column]) < 128 || pixel == face.rgb() || pixel == highlight.rgb() || qGray(pixel) > 224;
            if (background)
                continue;
            lightShape.setPixel(column, row, highlight.rgb());
            darkShape.setPixel(column, row, shadow.rgb());
        }
    }
    painter->drawImage(QPoint(x + 1, y + 1), lightShape);
    painter->drawImage(QPoint(x, y), darkShape);
}

void UxMenuStyle::DrawItemText(const QStyleOptionMenuItem* option, QPainter* painter, const QRect& textRect,
                               const QColor& colour) const
{
    if (option->text.isEmpty())
        return;
    const qsizetype tab = option->text.indexOf(QLatin1Char('\t'));
    const QString left = tab < 0 ? option->text : option->text.left(tab);
    QRect rect = textRect;
    // Both this and the popup case below leave one image width free at the right. The second
    // starts again from textRect, so a popup with a shortcut loses that room only once.
    if (tab >= 0)
        rect.setRight(rect.right() - imageWidth());
    if (option->menuItemType == QStyleOptionMenuItem::SubMenu)
        rect.setRight(textRect.right() - imageWidth());
    painter->setPen(colour);
    painter->setFont(option->font);
    painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, left);
    // The shortcut is drawn without TextShowMnemonic, so an & in it is printed as it is.
    if (tab >= 0)
        painter->drawText(rect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, option->text.mid(tab + 1));
}

void UxMenuStyle::DrawSubmenuArrow(const QStyleOptionMenuItem* option, QPainter* painter, const QColor& colour) const
{
    if (option->menuItemType != QStyleOptionMenuItem::SubMenu)
        return;
    const QRect r = option->rect;
    // The arrow takes the four pixels from here, inside the image width that DrawItemText keeps
    // free for popups.
    const int x = r.right() - 10;
    const int y = r.center().y();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour);
    painter->drawPolygon(QPolygonF({QPointF(x, y - 3.5), QPointF(x + 4, y + 0.5), QPointF(x, y + 4.5)}));
    painter->restore();
}

void UxMenuStyle::DrawFlatItem(const QStyleOptionMenuItem* option, QPainter* painter, const QWidget* widget) const
{
    const MenuColours c = coloursOf(option->palette);
    const QRect r = option->rect;
    // R is one past the last pixel, as QRect::right() is the last pixel itself; widths below are
    // plain differences from it.
    const int L = r.left(), T = r.top(), R = r.right() + 1, H = r.height();
    const int BW = barWidth();
    const bool grayed = !(option->state & State_Enabled);
    // A grayed item is never drawn selected.
    const bool selected = (option->state & State_Selected) && !grayed;
    const bool checked = option->checkType != QStyleOptionMenuItem::NotCheckable && option->checked;

    if (option->menuItemType == QStyleOptionMenuItem::Separator) {
        painter->fillRect(r, c.paper);
        drawEtchedLine(painter, L + BW + 7, R - 1, T + H / 2, c);
        // The column is painted over the separator's ground, while the line starts 7 pixels to its
        // right and does not touch it.
        painter->fillRect(QRect(L, T, BW, H), c.face);
        return;
    }
    if (selected) {
        painter->fillRect(r, c.selectFill);
        outline(painter, r, c.select);
    } else {
        painter->fillRect(r, c.paper);
        painter->fillRect(QRect(L, T, BW, H), c.face);
    }

    const QImage image = itemImage(option, painter);
    const bool hasImage = !image.isNull();
    const bool checkImages = usesCheckImages(option, widget, hasImage);
    // Halves are rounded up: with H 22 and an image 15 high, 7 / 2 = 3.5 becomes 4. An item lower
    // than its image gives 0 rather than a negative offset.
    const int dy = std::max(int(std::floor((H - imageHeight()) / 2.0 + 0.5)), 0);
    const int dx = int(std::floor((BW - imageWidth()) / 2.0 + 0.5));
    const QRect box(L + 1, T + 1, BW - 3, H - 2);
    const QPoint at(L + dx, T + dy);
    // The branches are in order of rank: the menu's check images, then a greyed icon, then an
    // icon, then the drawn mark. A grayed item with an icon therefore shows no check box.
    if (checkImages) {
        painter->fillRect(box, c.face);
        drawCheckImage(painter, at, widget, selected);
    } else if (hasImage && grayed) {
        painter->drawImage(at, UxMenu::MakeGreyedImage(image, c.shadow));
    } else if (hasImage) {
        if (checked) {
            // A larger fraction is paler, so the box is stronger on a selected item (0.55) than on
            // an unselected one (0.85).
            painter->fillRect(box, QColor(UxMenu::TintColour(c.select.rgb(), selected ? 0.55 : 0.85)));
            outline(painter, box, c.select);
            // A checked icon keeps its full colours and sits a pixel up and left; an unchecked one
            // is drawn faded.
            painter->drawImage(at - QPoint(1, 1), image);
        } else {
            painter->fillRect(box, selected ? c.selectFill : c.face);
            painter->drawImage(at, UxMenu::MakeFadedImage(image));
        }
    } else if (checked) {
        // The flat check: a tinted framed box with a short tick or a dot.
        const int ox = box.width() < 6 ? 0 : (box.width() >> 1) - 3;
        // Centres the seven-pixel mark: a box 20 high gives 10 - 3 = 7. A box under 6 pixels
        // starts the mark at its edge.
        const int oy = box.height() < 6 ? 0 : (box.height() >> 1) - 3;
        painter->fillRect(box, QColor(UxMenu::TintColour(c.select.rgb(), selected ? 0.55 : 0.85)));
        outline(painter, box, c.select);
        if (option->checkType == QStyleOptionMenuItem::Exclusive)
            DrawOptionDot(painter, box.left() + ox, box.top() + oy, c.text);
        else
            DrawTick(painter, box.left() + ox, box.top() + oy, c.text, true);
    }

    const int textX = L + BW + 8;
    const QColor textColour = grayed ? c.grayText : c.text;
    // The text starts 8 pixels right of the column, which is the barWidth() + 8 that ItemWidth
    // allows for.
    DrawItemText(option, painter, QRect(textX, T - 1, R - textX, H), textColour);
    DrawSubmenuArrow(option, painter, textColour);
}

// Unlike the flat look, a grayed item can be selected here; it then gets the highlight, with its
// text in the menu colour.
void UxMenuStyle::DrawClassicItem(const QStyleOptionMenuItem* option, QPainter* painter, const QWidget* widget) const
{
    const MenuColours c = coloursOf(option->palette);
    const QColor menu = c.face;
    const QRect r = option->rect;
    const int L = r.left(), T = r.top(), R = r.right() + 1, H = r.height();
    const int IW = imageWidth(), IH = imageHeight();
    const bool grayed = !(option->state & State_Enabled);
    const bool selected = option->state & State_Selected;
    const bool checked = option->checkType != QStyleOptionMenuItem::NotCheckable && option->checked;

    if (option->menuItemType == QStyleOptionMenuItem::Separator) {
        painter->fillRect(r, menu);
        drawEtchedLine(painter, L, R - 1, T + H / 2, c);
        return;
    }

    const QImage image = itemImage(option, painter);
    const bool hasImage = !image.isNull();
    const bool checkImages = usesCheckImages(option, widget, hasImage);
    QColor textColour = c.text;
    if (selected) {
        // If the image column shows something, the highlight begins at L + 21 for a 16-pixel
        // image, one pixel clear of the 20-pixel frame. Otherwise it covers the whole row.
        const QRect highlight = hasImage || checkImages || checked ? QRect(L + IW + 5, T, R - (L + IW + 5), H) : r;
        painter->fillRect(r, menu);
        painter->fillRect(highlight, c.select);
        textColour = c.highlightText;
    } else {
        painter->fillRect(r, menu);
    }

    const int dy = std::max((H - 4 - IH) / 2, 0);
    const QRect inner(L + 1, T + dy + 1, IW + 2, IH + 2);
    const QRect outer(L, T + dy, IW + 4, IH + 4);
    const QPoint at(L + 2, T + dy + 2);
    if (checkImages) {
        painter->fillRect(inner, menu);
        drawCheckImage(painter, at, widget, selected);
    } else if (hasImage && grayed) {
        // Embossing keeps only an outline shape, so once images loaded from files are in use,
        // greying by brightness is chosen instead. The test is for the process, not for this icon.
        if (UxMenu::HasHighColourImages())
            painter->drawImage(at, UxMenu::MakeGreyedImage(image, c.shadow));
        else
            DrawEmbossedImage(painter, at.x(), at.y(), image, menu, c.light, c.shadow);
    } else if (hasImage) {
        if (checked && !selected)
            painter->fillRect(inner, QColor(UxMenu::TintColour(menu.rgb(), 0.6)));
        // Checked looks sunken and wins over selected, which looks raised. An icon that is neither
        // gets no frame.
        if (checked)
            draw3dRect(painter, outer, c.shadow, c.light);
        else if (selected)
            draw3dRect(painter, outer, c.light, c.shadow);
        painter->drawImage(at, image);
    } else if (checked) {
        const QRect box(L + 1, T + dy + 2, IW, IH);
        painter->fillRect(box, selected ? menu : QColor(UxMenu::TintColour(menu.rgb(), 0.6)));
        draw3dRect(painter, box, c.shadow, c.light);
        if (option->checkType == QStyleOptionMenuItem::Exclusive)
            DrawOptionDot(painter, box.left() + 5, box.top() + 4, c.text);
        else
            DrawTick(painter, box.left() + 4, box.top() + 4, c.text, false);
    }

    const int textX = L + IW + 9;
    const QRect textRect(textX, T - 1, R - textX, H);
    if (grayed && !selected) {
        // Etched text: the light copy goes first, one pixel down and right, so that the gray copy
        // covers it.
        DrawItemText(option, painter, textRect.translated(1, 1), c.light);
        DrawItemText(option, painter, textRect, c.grayText);
    } else {
        DrawItemText(option, painter, textRect, grayed ? menu : textColour);
    }
    DrawSubmenuArrow(option, painter, grayed ? c.grayText : textColour);
}

void UxMenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element == CE_MenuItem && item) {
        // The drawing helpers leave their pen, brush and font set, so the painter's state is
        // restored here for whoever paints next.
        painter->save();
        if (m_look == UxMenu::FlatLook)
            DrawFlatItem(item, painter, widget);
        else
            DrawClassicItem(item, painter, widget);
        painter->restore();
        return;
    }
    if (element == CE_MenuEmptyArea) {
        const MenuColours c = coloursOf(option->palette);
        if (m_look == UxMenu::FlatLook) {
            painter->fillRect(option->rect, c.paper);
            const int left =
                pixelMetric(PM_MenuPanelWidth, option, widget) + pixelMetric(PM_MenuHMargin, option, widget);
            // Continues the flat image column through the part of the menu that has no items. The
            // offset of frame plus margin, 1 + 0 in this look, lines it up with the column the
            // items paint.
            painter->fillRect(QRect(left, option->rect.top(), barWidth(), option->rect.height()), c.face);
        } else {
            painter->fillRect(option->rect, c.face);
        }
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void UxMenuStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const
{
    const MenuColours c = coloursOf(option->palette);
    switch (element) {
    case PE_PanelMenu: painter->fillRect(option->rect, m_look == UxMenu::FlatLook ? c.paper : c.face); return;
    case PE_FrameMenu:
        if (m_look == UxMenu::FlatLook) {
            outline(painter, option->rect, c.shadow);
        } else {
            const QRect r = option->rect;
            // Two nested one-pixel frames, matching the classic panel width of 2 in pixelMetric;
            // the flat outline matches its width of 1.
            draw3dRect(painter, r, c.face, c.darkShadow);
            draw3dRect(painter, r.adjusted(1, 1, -1, -1), c.light, c.shadow);
        }
        return;
    default: QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

QSize UxMenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                    const QWidget* widget) const
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (type != CT_MenuItem || !item)
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    const QFontMetrics metrics(item->font);
    // The width is passed through, so a separator does not widen the menu.
    if (item->menuItemType == QStyleOptionMenuItem::Separator)
        return QSize(size.width(), ItemHeight(metrics, true, m_look));
    // The menu adds the widest shortcut itself.
    const QString label = item->text.section(QLatin1Char('\t'), 0, 0);
    // The label alone is measured, then come the gap before a shortcut, the room for an arrow and
    // the space at the end. With 16-pixel images a flat label of 60 with a shortcut gives 91 + 16
    // + 16 = 123, to which the menu adds its shortcut column.
    int width = ItemWidth(metrics, label, m_look);
    if (item->text.contains(QLatin1Char('\t')))
        width += imageWidth();
    if (item->menuItemType == QStyleOptionMenuItem::SubMenu)
        width += imageWidth();
    // Room after the longest text, as the desktop's own menus leave.
    width += imageWidth();
    return QSize(std::max(width, size.width()), ItemHeight(metrics, false, m_look));
}

int UxMenuStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_MenuPanelWidth: return m_look == UxMenu::FlatLook ? 1 : 2;
    case PM_MenuHMargin: return m_look == UxMenu::FlatLook ? 0 : 1;
    case PM_MenuVMargin: return 1;
    case PM_MenuDesktopFrameWidth: return 0;
    case PM_SmallIconSize:
        // Only menus get the image width as their icon size; other widgets drawn through this
        // style keep the underlying value.
        if (qobject_cast<const QMenu*>(widget))
            return imageWidth();
        break;
    default: break;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}
