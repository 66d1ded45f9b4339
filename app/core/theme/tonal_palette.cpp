/*
 * Works with colours as lightness, chroma and hue in L*a*b*. fromColor goes from sRGB through
 * linear light and XYZ to a and b, then keeps only their angle and length. tone() runs the
 * opposite way for a chosen lightness and, where sRGB cannot show the chroma, searches for the
 * largest one that fits.
 */
#include "core/theme/tonal_palette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace veltro {

namespace {
// The white point is on a 0 to 100 scale, while linear channels here run from 0 to 1; hence the
// factors of 100 in both directions.
constexpr double kWhiteX = 95.047, kWhiteY = 100.0, kWhiteZ = 108.883;  // D65

double linearize(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}
double delinearize(double linear) {
    return linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
}
double labF(double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; }
// Undoes labF, choosing the branch by the cube so that both functions switch at the same point.
double labFInverse(double ft) {
    const double cube = ft * ft * ft;
    return cube > 216.0 / 24389.0 ? cube : (116.0 * ft - 16.0) / (24389.0 / 27.0);
}

// Linear sRGB of an L*a*b* colour; channels may fall outside [0, 1].
std::array<double, 3> labToLinearRgb(double l, double a, double b) {
    // Lightness alone fixes y; a shifts x and b shifts z. With l = 50 and a = b = 0, fy is 0.569
    // and y is 0.184, and the three channels come out nearly equal, a mid grey.
    const double fy = (l + 16.0) / 116.0;
    const double x = kWhiteX * labFInverse(fy + a / 500.0) / 100.0;
    const double y = kWhiteY * labFInverse(fy) / 100.0;
    const double z = kWhiteZ * labFInverse(fy - b / 200.0) / 100.0;
    return {3.2404542 * x - 1.5371385 * y - 0.4985314 * z, -0.9692660 * x + 1.8760108 * y + 0.0415560 * z,
            0.0556434 * x - 0.2040259 * y + 1.0572252 * z};
}

bool inGamut(const std::array<double, 3>& rgb) {
    // Leaves room for rounding, without which pure white or black could count as outside.
    constexpr double eps = 1e-7;
    return std::all_of(rgb.begin(), rgb.end(), [](double c) { return c >= -eps && c <= 1.0 + eps; });
}

// Polar to rectangular: hue 0 points along a, hue 90 along b.
std::array<double, 3> lch(double l, double chroma, double hueDegrees) {
    const double h = hueDegrees * std::numbers::pi / 180.0;
    return labToLinearRgb(l, chroma * std::cos(h), chroma * std::sin(h));
}
}  // namespace

TonalPalette TonalPalette::fromColor(const QColor& color) {
    const double r = linearize(color.redF()), g = linearize(color.greenF()), b = linearize(color.blueF());
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) * 100.0 / kWhiteX;
    const double y = (0.2126729 * r + 0.7151522 * g + 0.0721750 * b) * 100.0 / kWhiteY;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) * 100.0 / kWhiteZ;
    const double a = 500.0 * (labF(x) - labF(y));
    const double bb = 200.0 * (labF(y) - labF(z));
    double hue = std::atan2(bb, a) * 180.0 / std::numbers::pi;
    // atan2 yields -180 to 180, so an angle of -30 becomes 330. For greys a and b are close to
    // zero and the hue carries no meaning.
    if (hue < 0) hue += 360.0;
    return TonalPalette(hue, std::hypot(a, bb));
}

QColor TonalPalette::tone(double tone) const {
    tone = std::clamp(tone, 0.0, 100.0);
    auto rgb = lch(tone, m_chroma, m_hue);
    if (!inGamut(rgb)) {
        double low = 0.0, high = m_chroma;
        // Each pass halves the interval; from a chroma of 48, 24 passes leave about 0.000003.
        // `low` stays on the side that fits, so the colour is rebuilt from it.
        for (int i = 0; i < 24; ++i) {
            const double mid = (low + high) / 2.0;
            (inGamut(lch(tone, mid, m_hue)) ? low : high) = mid;
        }
        rgb = lch(tone, low, m_hue);
    }
    // Clamps away the slight overshoot that inGamut accepts before the channel is encoded.
    const auto channel = [](double linear) { return std::clamp(delinearize(std::clamp(linear, 0.0, 1.0)), 0.0, 1.0); };
    return QColor::fromRgbF(float(channel(rgb[0])), float(channel(rgb[1])), float(channel(rgb[2])));
}

}  // namespace veltro
