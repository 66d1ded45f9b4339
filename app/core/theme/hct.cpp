/*
 * Converts between screen colours and hue, chroma and tone. fromColor linearizes the channels and
 * passes through XYZ, taking hue and chroma from CAM16 but tone from the luminance Y. toColor goes
 * back by search: it turns the tone into Y, finds the lightness J that gives this Y, and lowers
 * the chroma if the result does not fit sRGB. Linear channels and Y run from 0 to 100 throughout.
 */
#include "core/theme/hct.h"

#include "core/theme/cam16.h"

#include <algorithm>
#include <cmath>

namespace veltro {

namespace {
double linearize(double channel) {
    return 100.0 *
           (channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4));
}
// Inverse of linearize, ending in an 8-bit channel. Clamping first absorbs the small overshoot
// that inGamut tolerates.
int delinearize(double linear) {
    const double l = std::clamp(linear, 0.0, 100.0) / 100.0;
    const double v = l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1.0 / 2.4) - 0.055;
    return std::clamp(int(std::lround(v * 255.0)), 0, 255);
}
double labF(double t) {
    return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0;
}
double lstarFromY(double y) {
    return 116.0 * labF(y / 100.0) - 16.0;
}
// Inverse of lstarFromY. Tone 50 gives ft = 66 / 116 = 0.569, whose cube 0.184 is above the
// threshold, so Y is about 18.4.
double yFromLstar(double lstar) {
    const double ft = (lstar + 16.0) / 116.0;
    const double cube = ft * ft * ft;
    return 100.0 * (cube > 216.0 / 24389.0 ? cube : (116.0 * ft - 16.0) / (24389.0 / 27.0));
}

bool inGamut(const cam16::LinearRgb& rgb) {
    constexpr double eps = 1e-9;
    return std::all_of(rgb.begin(), rgb.end(),
                       [](double c) { return c >= -eps && c <= 100.0 + eps; });
}

// Y rises with J at a fixed hue and chroma, so halving J's interval finds the colour of luminance
// y.
cam16::LinearRgb solveLightness(double hue, double chroma, double y) {
    // Fifty halvings shrink the interval from 100 to about 1e-13, so the midpoint used below is
    // effectively exact.
    double low = 0.0, high = 100.0;
    for (int i = 0; i < 50; ++i) {
        const double mid = (low + high) / 2.0;
        (cam16::toXyz(mid, chroma, hue)[1] < y ? low : high) = mid;
    }
    return cam16::linearRgbFromXyz(cam16::toXyz((low + high) / 2.0, chroma, hue));
}

QColor fromLinear(const cam16::LinearRgb& rgb) {
    return QColor(delinearize(rgb[0]), delinearize(rgb[1]), delinearize(rgb[2]));
}
}  // namespace

Hct Hct::fromColor(const QColor& color) {
    const auto xyz = cam16::xyzFromLinearRgb(
        {linearize(color.redF()), linearize(color.greenF()), linearize(color.blueF())});
    const auto appearance = cam16::fromXyz(xyz);
    return {appearance.hue, appearance.chroma, lstarFromY(xyz[1])};
}

QColor Hct::toColor(double hue, double chroma, double tone) {
    const double y = yFromLstar(std::clamp(tone, 0.0, 100.0));
    // Black, white and colours without chroma need no search: equal linear channels give a grey of
    // luminance y. The tone was clamped for y, so a tone of 120 ends here as white.
    if (chroma < 1e-4 || tone < 1e-4 || tone > 99.9999) return fromLinear({y, y, y});
    auto rgb = solveLightness(hue, chroma, y);
    if (inGamut(rgb)) return fromLinear(rgb);
    // At one hue and tone the colours in gamut are those up to a largest chroma: find it.
    double low = 0.0, high = chroma;
    // `low` moves only to chromas that fit and `high` only to ones that do not, which is why the
    // result is built from `low`.
    for (int i = 0; i < 36; ++i) {
        const double mid = (low + high) / 2.0;
        (inGamut(solveLightness(hue, mid, y)) ? low : high) = mid;
    }
    return fromLinear(solveLightness(hue, low, y));
}

}  // namespace veltro
