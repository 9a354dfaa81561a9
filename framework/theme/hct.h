#pragma once

// Hue, chroma and tone (HCT): CAM16 hue and chroma under the standard viewing conditions
// (D65, background L* 50, average surround), and CIE L* as tone. Tonal palettes keep hue and
// chroma and vary tone; a colour that the requested chroma would push out of sRGB gets the
// largest chroma that stays inside at that hue and tone.

#include <QRgb>

namespace kv::hct {

struct Hct
{
    double hue{0};    // degrees, [0, 360)
    double chroma{0};
    double tone{0};   // L*, [0, 100]
};

Hct fromArgb(QRgb argb);
QRgb toArgb(double hue, double chroma, double tone);

double lstarFromArgb(QRgb argb);

class TonalPalette
{
public:
    TonalPalette() = default;
    TonalPalette(double hue, double chroma) : m_hue(hue), m_chroma(chroma) {}

    QRgb tone(double t) const { return toArgb(m_hue, m_chroma, t); }
    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }

private:
    double m_hue{0};
    double m_chroma{0};
};

// The five key palettes of a seed, plus the error palette.
struct CorePalette
{
    TonalPalette primary;
    TonalPalette secondary;
    TonalPalette tertiary;
    TonalPalette neutral;
    TonalPalette neutralVariant;
    TonalPalette error;

    static CorePalette fromSeed(QRgb seed);
};

} // namespace kv::hct
