#pragma once

#include <QRgb>
#include <QSize>

// One step of a chain that CFilteredBitmap runs over a 32-bit pixel
// buffer (rows from the top, pixel (x, y) at y * width + x). Pixels equal
// to the key colour, when one is set, pass every filter unchanged so that
// they stay transparent in the image lists. The alpha byte of a pixel is
// carried over unchanged.
class CBitmapFilter
{
public:
    CBitmapFilter() = default;
    virtual ~CBitmapFilter() = default;

    // The size of the output for an input of the given size.
    virtual QSize GetOutputSize(int inputWidth, int inputHeight) const;
    // Fills `output` from `input`; false when the step failed. This base
    // copies the input.
    virtual bool Apply(const QRgb* input, int inputWidth, int inputHeight, QRgb* output, int outputWidth,
                       int outputHeight);

    void SetKeyColour(int red, int green, int blue);
    bool IsKeyColour(QRgb pixel) const;

private:
    bool m_hasKeyColour = false;
    int m_keyRed = 0;
    int m_keyGreen = 0;
    int m_keyBlue = 0;
};
