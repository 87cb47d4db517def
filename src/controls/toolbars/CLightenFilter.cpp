/*
 * Shifts the lightness of each pixel through an HSL conversion, while key-coloured pixels are
 * copied as they are. Apply walks the buffers and Lighten does the work for one pixel.
 */
#include "controls/toolbars/CLightenFilter.h"

#include "controls/colour/CHslColor.h"

#include <algorithm>

CLightenFilter::CLightenFilter(float step)
    : m_step(step)
{
}

QRgb CLightenFilter::Lighten(QRgb pixel) const
{
    CHslColor colour;
    colour.SetRGB(static_cast<unsigned char>(qRed(pixel)), static_cast<unsigned char>(qGreen(pixel)),
                  static_cast<unsigned char>(qBlue(pixel)));
    // The sum is held within 0 and 1: a lightness of 0.95 with a step of 0.08 ends at 1, not 1.03.
    // A step of 0 skips both branches.
    const float lightness = colour.GetLightness();
    // A colour already at the limit keeps exactly the bytes it had.
    if (m_step > 0 && lightness < 1.0f)
        colour.SetLightness(std::min(lightness + m_step, 1.0f));
    else if (m_step < 0 && lightness > 0.0f)
        colour.SetLightness(std::max(lightness + m_step, 0.0f));
    // Alpha comes from the source pixel, as the HSL colour is given red, green and blue alone.
    return qRgba(colour.GetRed(), colour.GetGreen(), colour.GetBlue(), qAlpha(pixel));
}

bool CLightenFilter::Apply(const QRgb* input, int inputWidth, int inputHeight, QRgb* output, int outputWidth,
                           int outputHeight)
{
    Q_UNUSED(inputWidth);
    Q_UNUSED(inputHeight);
    const qsizetype count = qsizetype(outputWidth) * outputHeight;
    for (qsizetype i = 0; i < count; ++i)
        output[i] = IsKeyColour(input[i]) ? input[i] : Lighten(input[i]);
    return true;
}
