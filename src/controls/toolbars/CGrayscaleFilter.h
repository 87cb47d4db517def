#pragma once

#include "controls/toolbars/CBitmapFilter.h"

// Turns every pixel but the key colour into grey
// (blue + 6 * green + 3 * red) / 10.
class CGrayscaleFilter : public CBitmapFilter
{
public:
    bool Apply(const QRgb* input, int inputWidth, int inputHeight, QRgb* output, int outputWidth,
               int outputHeight) override;

    static int GreyOf(QRgb pixel);
};
