#pragma once

#include <QColor>

namespace veltro {

// Hue and chroma of CAM16 (default viewing conditions) with CIE L* as tone: equal tones contrast
// equally whatever the hue, and hue and chroma stay as the eye sees them across tones.
struct Hct {
    double hue = 0;  // degrees, 0 … 360
    double chroma = 0;
    double tone = 0;  // 0 black … 100 white

    static Hct fromColor(const QColor& color);
    // The sRGB colour of this hue and tone; a chroma the gamut cannot hold there is reduced to
    // the largest it can.
    static QColor toColor(double hue, double chroma, double tone);
};

}  // namespace veltro
