/*
 * Replaces colours by their weighted grey, pixel by pixel, leaving alpha and key-coloured pixels
 * alone.
 */
#include "controls/toolbars/CGrayscaleFilter.h"

int CGrayscaleFilter::GreyOf(QRgb pixel)
{
    // The weights add up to 10, so white stays 255, while pure red gives 765 / 10 = 76.
    return (qBlue(pixel) + 6 * qGreen(pixel) + 3 * qRed(pixel)) / 10;
}

bool CGrayscaleFilter::Apply(const QRgb* input, int inputWidth, int inputHeight, QRgb* output, int outputWidth,
                             int outputHeight)
{
    Q_UNUSED(inputWidth);
    Q_UNUSED(inputHeight);
    // Input is read by the output's count, so both images must have the same size.
    const qsizetype count = qsizetype(outputWidth) * outputHeight;
    for (qsizetype i = 0; i < count; ++i) {
        const QRgb pixel = input[i];
        if (IsKeyColour(pixel)) {
            output[i] = pixel;
            continue;
        }
        const int grey = GreyOf(pixel);
        output[i] = qRgba(grey, grey, grey, qAlpha(pixel));
    }
    return true;
}
