/*
 * Converts a colour between bytes and hue, lightness and saturation, and does so only when the
 * other form is asked for. A setter stores one form and marks the other stale; a getter first runs
 * ToRGB or ToHSL, which return at once if their form is current. At least one form is valid at any
 * time, and a conversion leaves both valid. Getters may therefore write to the object and are not
 * const.
 */
#include "controls/colour/CHslColor.h"

#include <algorithm>

CHslColor::CHslColor(QRgb colour)
{
    SetRGB(static_cast<unsigned char>(qRed(colour)), static_cast<unsigned char>(qGreen(colour)),
           static_cast<unsigned char>(qBlue(colour)));
}

void CHslColor::SetRGB(unsigned char red, unsigned char green, unsigned char blue)
{
    m_red = red;
    m_green = green;
    m_blue = blue;
    m_rgbValid = true;
    m_hslValid = false;
}

void CHslColor::SetRed(unsigned char red)
{
    // The other two channels are read through the getters, which convert first if the colour was
    // last set by hue, lightness and saturation. Reading the members directly could pick up stale
    // bytes.
    SetRGB(red, GetGreen(), GetBlue());
}
void CHslColor::SetGreen(unsigned char green)
{
    SetRGB(GetRed(), green, GetBlue());
}
void CHslColor::SetBlue(unsigned char blue)
{
    SetRGB(GetRed(), GetGreen(), blue);
}

void CHslColor::SetHue(float hue)
{
    SetHLS(hue, GetLightness(), GetSaturation());
}
void CHslColor::SetSaturation(float saturation)
{
    // A grey that came from bytes has hue 0, so raising its saturation turns it red.
    SetHLS(GetHue(), GetLightness(), saturation);
}
void CHslColor::SetLightness(float lightness)
{
    SetHLS(GetHue(), lightness, GetSaturation());
}

// Lightness comes before saturation here. The values are stored as given, without a range check.
void CHslColor::SetHLS(float hue, float lightness, float saturation)
{
    m_hue = hue;
    m_lightness = lightness;
    m_saturation = saturation;
    m_hslValid = true;
    m_rgbValid = false;
}

unsigned char CHslColor::GetRed()
{
    ToRGB();
    return m_red;
}
unsigned char CHslColor::GetGreen()
{
    ToRGB();
    return m_green;
}
unsigned char CHslColor::GetBlue()
{
    ToRGB();
    return m_blue;
}
QRgb CHslColor::GetRGB()
{
    ToRGB();
    return qRgb(m_red, m_green, m_blue);
}
float CHslColor::GetHue()
{
    ToHSL();
    return m_hue;
}
float CHslColor::GetSaturation()
{
    ToHSL();
    return m_saturation;
}
float CHslColor::GetLightness()
{
    ToHSL();
    return m_lightness;
}

void CHslColor::ToHSL()
{
    if (m_hslValid)
        return;
    const int maxByte = std::max({m_red, m_green, m_blue});
    const int minByte = std::min({m_red, m_green, m_blue});
    // The mean of the largest and smallest channel, scaled to 0 to 1; 510 is twice 255.
    m_lightness = static_cast<float>(maxByte + minByte) / 510.0f;
    // Greys leave here, which also keeps the divisions below from dividing by zero: d is at least
    // 1, and 510 - s is 0 only for white.
    if (maxByte == minByte) {
        m_saturation = 0;
        m_hue = 0;
    } else {
        const float d = static_cast<float>(maxByte - minByte);
        const float s = static_cast<float>(maxByte + minByte);
        m_saturation = m_lightness <= 0.5f ? d / s : d / (510.0f - s);
        // Each value is the channel's distance from the largest one, from 0 to 1. For 255, 173, 91
        // the spread is 164, giving r = 0, g = 0.5 and b = 1.
        const float r = static_cast<float>(maxByte - m_red) / d;
        const float g = static_cast<float>(maxByte - m_green) / d;
        const float b = static_cast<float>(maxByte - m_blue) / d;
        // A later match replaces an earlier one (grey ties go to blue).
        if (m_red == maxByte)
            m_hue = (6.0f + b - g) * 60.0f;
        if (m_green == maxByte)
            m_hue = (2.0f + r - b) * 60.0f;
        if (m_blue == maxByte)
            m_hue = (4.0f + g - r) * 60.0f;
        // The red branch starts from 6 to stay positive, so it can pass a full turn: the example
        // above gives 390 and becomes 30. Pure red gives exactly 360 and stays there.
        if (m_hue > 360.0f)
            m_hue -= 360.0f;
    }
    m_hslValid = true;
}

double CHslColor::ChannelFor(double m1, double m2, double hue)
{
    // Only one turn is corrected, which is enough for a hue from 0 to 360 shifted by 120 either
    // way.
    if (hue > 360.0)
        hue -= 360.0;
    if (hue < 0.0)
        hue += 360.0;
    // Over the circle a channel rises from m1 to m2 up to 60 degrees, stays there up to 180, falls
    // back by 240 and rests at m1.
    if (hue < 60.0)
        return m1 + (m2 - m1) * hue / 60.0;
    if (hue < 180.0)
        return m2;
    if (hue < 240.0)
        return m1 + (m2 - m1) * (240.0 - hue) / 60.0;
    return m1;
}

void CHslColor::ToRGB()
{
    if (m_rgbValid)
        return;
    // The stored values are single precision; the arithmetic on them is
    // wider, so that full channels (m2 = 1) come out as 255, not 254.
    auto toByte = [](double v) { return static_cast<unsigned char>(std::clamp(static_cast<int>(v * 255.0), 0, 255)); };
    const double lightness = m_lightness;
    const double saturation = m_saturation;
    if (m_saturation == 0.0f) {
        m_red = m_green = m_blue = toByte(lightness);
    } else {
        const double m2 =
            lightness <= 0.5 ? lightness * saturation + lightness : (lightness + saturation) - lightness * saturation;
        // m2 is the largest channel and m1 the smallest, with lightness halfway between. Hue 120,
        // lightness 0.5 and saturation 1 give m2 = 1 and m1 = 0; red is looked up at 240, green at
        // 120 and blue at 0, which makes 0, 255, 0.
        const double m1 = 2.0 * lightness - m2;
        m_red = toByte(ChannelFor(m1, m2, double(m_hue) + 120.0));
        m_green = toByte(ChannelFor(m1, m2, m_hue));
        m_blue = toByte(ChannelFor(m1, m2, double(m_hue) - 120.0));
    }
    m_rgbValid = true;
}
