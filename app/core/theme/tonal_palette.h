#pragma once

#include <QColor>

namespace veltro {

// A hue and chroma from which colours of any tone (0 black … 100 white) are drawn. Tone is the
// perceptual lightness L* of CIELAB, so equal tones contrast equally whatever the hue; a chroma
// the sRGB gamut cannot hold at a tone is reduced until it fits.
class TonalPalette {
public:
    TonalPalette(double hueDegrees, double chroma) : m_hue(hueDegrees), m_chroma(chroma) {}
    static TonalPalette fromColor(const QColor& color);

    QColor tone(double tone) const;
    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }

private:
    double m_hue;
    double m_chroma;
};

}  // namespace veltro
