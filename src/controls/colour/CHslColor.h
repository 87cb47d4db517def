#pragma once

#include <QRgb>

// A colour held both as red, green, blue bytes and as hue (degrees),
// saturation and lightness (0 to 1), stored in single precision.
// Whichever side was set last is valid; the other is computed when first
// read.
class CHslColor
{
public:
    CHslColor() = default;
    explicit CHslColor(QRgb colour);

    void SetRGB(unsigned char red, unsigned char green, unsigned char blue);
    void SetRed(unsigned char red);
    void SetGreen(unsigned char green);
    void SetBlue(unsigned char blue);
    void SetHue(float hue);
    void SetSaturation(float saturation);
    void SetLightness(float lightness);
    void SetHLS(float hue, float lightness, float saturation);

    unsigned char GetRed();
    unsigned char GetGreen();
    unsigned char GetBlue();
    QRgb GetRGB();
    float GetHue();
    float GetSaturation();
    float GetLightness();

private:
    void ToRGB();
    void ToHSL();
    static double ChannelFor(double m1, double m2, double hue);

    unsigned char m_red = 0;
    unsigned char m_green = 0;
    unsigned char m_blue = 0;
    float m_hue = 0;
    float m_saturation = 0;
    float m_lightness = 0;
    bool m_rgbValid = true;
    bool m_hslValid = false;
};
