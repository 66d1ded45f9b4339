#pragma once

#include <array>

namespace veltro::cam16 {

// CIE XYZ (white Y = 100) and linear sRGB (0 … 100 per channel).
using Xyz = std::array<double, 3>;
using LinearRgb = std::array<double, 3>;

// The CAM16 appearance of a colour seen under the default viewing conditions: D65 white, an
// adapting luminance and a background of L* 50 grey, average surround, no discounting.
struct Appearance {
    double hue;     // degrees, 0 … 360
    double chroma;  // C
    double j;       // lightness J
};

Appearance fromXyz(const Xyz& xyz);
// The colour of lightness j, chroma and hue under the same conditions; may lie outside sRGB.
Xyz toXyz(double j, double chroma, double hueDegrees);

Xyz xyzFromLinearRgb(const LinearRgb& rgb);
LinearRgb linearRgbFromXyz(const Xyz& xyz);

}  // namespace veltro::cam16
