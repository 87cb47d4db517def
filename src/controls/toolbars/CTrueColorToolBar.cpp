/*
 * Turns one strip of square images into the normal, disabled and hot pixmaps of a toolbar and
 * serves them as icons. SVG sources are first drawn into such a strip, once at the image size and
 * once at double size, and are remembered so that a size change can draw them again. Both kinds of
 * source pass through SetStrip, which replaces all the lists; ImagesChanged follows only when the
 * new set is complete.
 */
#include "controls/toolbars/CTrueColorToolBar.h"

#include "controls/toolbars/CFilteredBitmap.h"

#include <QPainter>
#include <QSvgRenderer>

static void initToolbarResources()
{
    Q_INIT_RESOURCE(toolbars);
}

namespace {
const QRgb kKeyColour = qRgb(255, 0, 255);
}

CTrueColorToolBar::CTrueColorToolBar(QWidget* parent)
    : QToolBar(parent)
{
    InitResources();
    setIconSize(QSize(m_imageSize, m_imageSize));
}

void CTrueColorToolBar::InitResources()
{
    // The comma expression makes the registration the initialiser of a static local, so it runs
    // once however often this is called.
    static const bool done = (initToolbarResources(), true);
    Q_UNUSED(done);
}

QImage CTrueColorToolBar::RenderStrip(const QStringList& svgResources, int size)
{
    InitResources();
    QImage strip(size * int(svgResources.size()), size, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    for (qsizetype i = 0; i < svgResources.size(); ++i) {
        QSvgRenderer renderer(svgResources[i]);
        if (renderer.isValid())
            renderer.render(&painter, QRectF(size * i, 0, size, size));
    }
    painter.end();
    return strip.convertToFormat(QImage::Format_ARGB32);
}

QList<QPixmap> CTrueColorToolBar::Split(const QImage& strip, int size, QRgb maskColour)
{
    QImage masked = strip.convertToFormat(QImage::Format_ARGB32);
    // Alpha is left out of the comparison, so a half-transparent pixel of the mask colour is
    // cleared too. Zero is fully transparent.
    for (int y = 0; y < masked.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(masked.scanLine(y));
        for (int x = 0; x < masked.width(); ++x)
            if ((row[x] & 0xFFFFFF) == (maskColour & 0xFFFFFF))
                row[x] = 0;
    }
    QList<QPixmap> images;
    // The size test keeps a zero step from looping for ever. Columns that do not fill a square are
    // dropped: a strip 50 wide and 16 high gives three images, and the last 2 columns are ignored.
    for (int x = 0; size > 0 && x + size <= masked.width(); x += size)
        images.append(QPixmap::fromImage(masked.copy(x, 0, size, size)));
    return images;
}

CTrueColorToolBar::Looks CTrueColorToolBar::MakeLooks(const QImage& strip, QRgb maskColour)
{
    const int size = strip.height();
    Looks looks;
    looks.normal = Split(strip, size, maskColour);

    CFilteredBitmap disabled;
    disabled.SetImage(strip);
    disabled.MakeDisabledImage(kKeyColour);
    looks.disabled = Split(disabled.Image(), size, maskColour);

    CFilteredBitmap hot;
    hot.SetImage(strip);
    hot.MakeHotImage(kKeyColour);
    looks.hot = Split(hot.Image(), size, maskColour);
    return looks;
}

void CTrueColorToolBar::SetStrip(const QImage& strip, QRgb maskColour)
{
    m_maskColour = maskColour;
    m_looks = MakeLooks(strip, maskColour);
    // The old double-size images would no longer match the new ones. The SVG overload therefore
    // has to fill m_sharp after calling SetStrip, not before.
    m_sharp = Looks();
    // A null strip has height 0, which must not become the image size.
    if (strip.height() > 0)
        m_imageSize = strip.height();
    setIconSize(QSize(m_imageSize, m_imageSize));
}

void CTrueColorToolBar::LoadTrueColorImages(const QImage& strip, QRgb maskColour)
{
    // The strip replaces any SVG images: a later size change must not bring them back.
    m_svgSources.clear();
    SetStrip(strip, maskColour);
    emit ImagesChanged();
}

void CTrueColorToolBar::LoadTrueColorImages(const QStringList& svgResources, QRgb maskColour)
{
    m_svgSources = svgResources;
    SetStrip(RenderStrip(svgResources, m_imageSize), maskColour);
    m_sharp = MakeLooks(RenderStrip(svgResources, 2 * m_imageSize), maskColour);
    // With ratio 2.0 a 32 pixel image counts as 16 units wide, so it takes the same room as the
    // normal one but has finer detail.
    for (QList<QPixmap>* look : {&m_sharp.normal, &m_sharp.disabled, &m_sharp.hot})
        for (QPixmap& pixmap : *look)
            pixmap.setDevicePixelRatio(2.0);
    emit ImagesChanged();
}

QStringList CTrueColorToolBar::StripImages(int bitmapId)
{
    QStringList names;
    switch (bitmapId) {
    case 1026: names = {"load-settings", "save-settings", "build", "settings", "help"}; break;
    case 1004:
        names = {"up", "folders", "views", "sort", "filter", "move-up", "move-down", "remove", "refresh", "pdf-only"};
        break;
    case 1056: names = {"go"}; break;
    default: break;
    }
    QStringList paths;
    for (const QString& name : std::as_const(names))
        paths << QStringLiteral(":/toolbars/%1.svg").arg(name);
    return paths;
}

void CTrueColorToolBar::LoadTrueColorImages(int bitmapId, QRgb maskColour)
{
    const QStringList images = StripImages(bitmapId);
    if (!images.isEmpty())
        LoadTrueColorImages(images, maskColour);
}

void CTrueColorToolBar::SetImageSize(int size)
{
    if (size <= 0 || size == m_imageSize)
        return;
    // Must be set before the reload, which draws the SVG images at m_imageSize.
    m_imageSize = size;
    if (!m_svgSources.isEmpty())
        LoadTrueColorImages(m_svgSources, m_maskColour);
    setIconSize(QSize(size, size));
}

QIcon CTrueColorToolBar::ImageIcon(int index) const
{
    QIcon icon;
    if (index < 0 || index >= m_looks.normal.size())
        return icon;
    // Each list is checked on its own because m_sharp is empty for a bar loaded from a plain
    // strip. QIcon picks between the two sizes when it paints.
    for (const Looks& looks : {m_looks, m_sharp}) {
        if (index < looks.normal.size())
            icon.addPixmap(looks.normal[index], QIcon::Normal);
        if (index < looks.disabled.size())
            icon.addPixmap(looks.disabled[index], QIcon::Disabled);
        if (index < looks.hot.size())
            icon.addPixmap(looks.hot[index], QIcon::Active);
    }
    return icon;
}
