/*
 * Passes pixels through unchanged at the same size and tests for the key colour; derived filters
 * can override the first part.
 */
#include "controls/toolbars/CBitmapFilter.h"

#include <algorithm>

QSize CBitmapFilter::GetOutputSize(int inputWidth, int inputHeight) const
{
    return QSize(inputWidth, inputHeight);
}

bool CBitmapFilter::Apply(const QRgb* input, int inputWidth, int inputHeight, QRgb* output, int outputWidth,
                          int outputHeight)
{
    Q_UNUSED(inputWidth);
    Q_UNUSED(inputHeight);
    std::copy_n(input, static_cast<size_t>(outputWidth) * static_cast<size_t>(outputHeight), output);
    return true;
}

void CBitmapFilter::SetKeyColour(int red, int green, int blue)
{
    m_keyRed = red;
    m_keyGreen = green;
    m_keyBlue = blue;
    m_hasKeyColour = true;
}

// False until SetKeyColour has run, so black does not match the zero defaults; alpha is not
// compared.
bool CBitmapFilter::IsKeyColour(QRgb pixel) const
{
    return m_hasKeyColour && qRed(pixel) == m_keyRed && qGreen(pixel) == m_keyGreen && qBlue(pixel) == m_keyBlue;
}
