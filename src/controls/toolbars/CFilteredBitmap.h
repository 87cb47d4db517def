#pragma once

#include <QImage>
#include <QList>
#include <QRgb>

class CBitmapFilter;

// An image that a chain of filters can rework in place. The output of
// each step is first filled with the fill colour.
class CFilteredBitmap
{
public:
    explicit CFilteredBitmap(QRgb fillColour = qRgb(255, 255, 255));

    void SetImage(const QImage& image);
    const QImage& Image() const { return m_image; }
    bool IsNull() const { return m_image.isNull(); }

    // Runs the filters in order and replaces the image with the result.
    // False without an image or when a step fails; the old image is then
    // kept. An empty list succeeds and changes nothing.
    bool ApplyFilters(const QList<CBitmapFilter*>& filters);

    // Grey, then three lightening steps of 0.08: the disabled look.
    bool MakeDisabledImage(QRgb keyColour);
    // Two lightening steps of 0.04: the look under the mouse.
    bool MakeHotImage(QRgb keyColour);
    // Grey alone, with no key colour.
    bool MakeGrayscaleImage();

private:
    QRgb m_fillColour;
    QImage m_image;
};
