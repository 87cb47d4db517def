#pragma once

#include "controls/toolbars/CBitmapFilter.h"

// Moves the lightness of every pixel but the key colour by a step
// (positive lightens, negative darkens), stopping at 1 and 0.
class CLightenFilter : public CBitmapFilter
{
public:
    explicit CLightenFilter(float step);

    bool Apply(const QRgb* input, int inputWidth, int inputHeight, QRgb* output, int outputWidth,
               int outputHeight) override;

    // The filter's result for one pixel that is not the key colour.
    QRgb Lighten(QRgb pixel) const;

private:
    float m_step;
};
