#pragma once

#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QRgb>
#include <QStringList>
#include <QToolBar>

// A toolbar with 24-bit images in three looks, all made from one strip of
// square images: normal, disabled (grey and pale) and hot (slightly
// lighter, shown under the mouse). Pixels of the mask colour are
// transparent in all three.
class CTrueColorToolBar : public QToolBar
{
    Q_OBJECT

public:
    explicit CTrueColorToolBar(QWidget* parent = nullptr);

    // Builds the image lists from a strip whose images are as wide as the
    // strip is high. The disabled and hot looks keep the key colour
    // magenta (255, 0, 255) whatever the mask colour.
    void LoadTrueColorImages(const QImage& strip, QRgb maskColour);
    // The same from SVG images (one per button image), drawn at the
    // current image size; a later SetImageSize draws them again.
    void LoadTrueColorImages(const QStringList& svgResources, QRgb maskColour);

    // The same from one of the program's toolbar strips: 1026 (the PDF
    // build toolbar, 5 images), 1004 (the folder toolbar, 10 images) and
    // 1056 (the Go button, 1 image). An unknown identifier loads nothing.
    void LoadTrueColorImages(int bitmapId, QRgb maskColour);
    // The SVG images of a strip, in image-index order; empty when unknown.
    static QStringList StripImages(int bitmapId);

    // Draws SVG images side by side, each size x size, on a transparent
    // ground. An image that cannot be read leaves its square empty.
    static QImage RenderStrip(const QStringList& svgResources, int size);
    // Makes sure the program's toolbar images are registered.
    static void InitResources();

    int ImageSize() const { return m_imageSize; }
    // 16 by default; 24 for large icons. Draws SVG images again.
    void SetImageSize(int size);
    int ImageCount() const { return int(m_looks.normal.size()); }

    const QList<QPixmap>& NormalImages() const { return m_looks.normal; }
    const QList<QPixmap>& DisabledImages() const { return m_looks.disabled; }
    const QList<QPixmap>& HotImages() const { return m_looks.hot; }
    // The image as an icon: normal, disabled and active (hot) modes; a
    // null icon for an index outside the lists.
    QIcon ImageIcon(int index) const;

signals:
    void ImagesChanged();

private:
    struct Looks {
        QList<QPixmap> normal;
        QList<QPixmap> disabled;
        QList<QPixmap> hot;
    };

    static QList<QPixmap> Split(const QImage& strip, int size, QRgb maskColour);
    static Looks MakeLooks(const QImage& strip, QRgb maskColour);
    // Loads the images of a strip without announcing them.
    void SetStrip(const QImage& strip, QRgb maskColour);

    Looks m_looks;
    Looks m_sharp; // twice the size, for screens of that pixel ratio; SVG images only
    QStringList m_svgSources;
    QRgb m_maskColour = qRgb(255, 0, 255);
    int m_imageSize = 16;
};
