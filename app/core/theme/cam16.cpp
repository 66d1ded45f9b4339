/*
 * Converts colours between linear sRGB, XYZ and the CAM16 appearance for one fixed set of viewing
 * conditions. fromXyz() turns XYZ into cone responses, adapts and compresses them, and reads hue,
 * chroma and lightness off the result; toXyz() undoes these steps in reverse order. Both take
 * their constants from conditions(), which is built once on first use. A change to a formula in
 * one direction needs the matching change in the other, or colours no longer survive the round
 * trip.
 */
#include "core/theme/cam16.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace veltro::cam16 {

namespace {
using Matrix = std::array<std::array<double, 3>, 3>;

std::array<double, 3> multiply(const Matrix& m, const std::array<double, 3>& v) {
    std::array<double, 3> out{};
    for (int r = 0; r < 3; ++r) out[r] = m[r][0] * v[0] + m[r][1] * v[1] + m[r][2] * v[2];
    return out;
}

// Cofactors over the determinant, so the matrix must not be singular.
Matrix inverse(const Matrix& m) {
    const auto [a, b, c] = m[0];
    const auto [d, e, f] = m[1];
    const auto [g, h, i] = m[2];
    const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    return {{{(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det},
             {(f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det},
             {(d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det}}};
}

// sRGB primaries with the D65 white; the Y row is the one of the sRGB standard.
constexpr Matrix kRgbToXyz{{{0.41233895, 0.35762064, 0.18051042},
                            {0.2126, 0.7152, 0.0722},
                            {0.01932141, 0.11916382, 0.95034478}}};
// CAM16's cone-response matrix.
constexpr Matrix kM16{{{0.401288, 0.650173, -0.051461},
                       {-0.250268, 1.204414, 0.045854},
                       {-0.002079, 0.048952, 0.953127}}};
// The reference white on the Y = 100 scale; fromXyz() gives it j = 100, because its achromatic
// signal equals aw.
constexpr std::array<double, 3> kWhite{95.047, 100.0, 108.883};

// The inverse of CIE L*: a cube above the threshold, a straight line near black. For L* 50, ft =
// 66 / 116 = 0.569 and Y = 100 * 0.569^3 = 18.4.
double yFromLstar(double lstar) {
    const double ft = (lstar + 16.0) / 116.0;
    const double cube = ft * ft * ft;
    return 100.0 * (cube > 216.0 / 24389.0 ? cube : (116.0 * ft - 16.0) / (24389.0 / 27.0));
}

// The viewing conditions' constants, derived once.
struct Conditions {
    Matrix xyzToRgb = inverse(kRgbToXyz);
    Matrix m16Inverse = inverse(kM16);
    // About 63.66 * 18.42 / 100 = 11.7.
    double adaptingLuminance = 200.0 / std::numbers::pi * yFromLstar(50.0) / 100.0;
    double backgroundY = yFromLstar(50.0);
    double surroundC = 0.69, surroundNc = 1.0, surroundF = 1.0;
    std::array<double, 3> discount{};  // the degree of adaptation applied per cone response
    double fl = 0, n = 0, z = 0, nbb = 0, aw = 0;

    Conditions() {
        const auto rgbWhite = multiply(kM16, kWhite);
        const double la = adaptingLuminance;
        // The degree of adaptation, about 0.845 at this luminance.
        const double d =
            std::clamp(surroundF * (1.0 - (1.0 / 3.6) * std::exp((-la - 42.0) / 92.0)), 0.0, 1.0);
        // Scales white's cone response to d * 100 + (1 - d) * rgbWhite, so d = 1 would bring all
        // three cones to exactly 100.
        for (int i = 0; i < 3; ++i) discount[i] = d * 100.0 / rgbWhite[i] + 1.0 - d;
        const double k = 1.0 / (5.0 * la + 1.0);
        const double k4 = k * k * k * k;
        fl = k4 * la + 0.1 * (1.0 - k4) * (1.0 - k4) * std::cbrt(5.0 * la);
        n = backgroundY / kWhite[1];
        z = 1.48 + std::sqrt(n);
        nbb = 0.725 / std::pow(n, 0.2);
        // adapt() reads fl and achromatic() reads nbb, so both must be set before this point.
        std::array<double, 3> adaptedWhite{};
        for (int i = 0; i < 3; ++i) adaptedWhite[i] = adapt(discount[i] * rgbWhite[i]);
        aw = achromatic(adaptedWhite);
    }
    // The compressed cone response. The usual +0.1 is left out here and in the achromatic
    // signal's -0.305, which cancel.
    double adapt(double component) const {
        // The magnitude is compressed and the sign put back afterwards, since pow() of a negative
        // base gives NaN here.
        const double f = std::pow(fl * std::abs(component) / 100.0, 0.42);
        return std::copysign(400.0 * f / (f + 27.13), component);
    }
    // Solves adapt() for its input. The curve levels off at 400; past that the base would turn
    // negative, so it is cut to 0.
    double unadapt(double adapted) const {
        const double base = std::max(0.0, 27.13 * std::abs(adapted) / (400.0 - std::abs(adapted)));
        return std::copysign(100.0 / fl * std::pow(base, 1.0 / 0.42), adapted);
    }
    double achromatic(const std::array<double, 3>& a) const {
        return (2.0 * a[0] + a[1] + 0.05 * a[2]) * nbb;
    }
    // Ranges from 0.25 * 2.8 = 0.7 to 0.25 * 4.8 = 1.2 around the hue circle.
    double eccentricity(double hueRadians) const {
        return 0.25 * (std::cos(hueRadians + 2.0) + 3.8);
    }
    double chromaFactor() const { return std::pow(1.64 - std::pow(0.29, n), 0.73); }
};

const Conditions& conditions() {
    static const Conditions c;
    return c;
}
}  // namespace

Xyz xyzFromLinearRgb(const LinearRgb& rgb) {
    return multiply(kRgbToXyz, rgb);
}
// The result is not clamped: a colour outside sRGB gives channels below 0 or above 100.
LinearRgb linearRgbFromXyz(const Xyz& xyz) {
    return multiply(conditions().xyzToRgb, xyz);
}

Appearance fromXyz(const Xyz& xyz) {
    const auto& vc = conditions();
    const auto cones = multiply(kM16, xyz);
    std::array<double, 3> adapted{};
    for (int i = 0; i < 3; ++i) adapted[i] = vc.adapt(vc.discount[i] * cones[i]);
    const auto [ra, ga, ba] = adapted;
    // The opponent axes, a for red-green and b for yellow-blue; equal cone responses give 0 on
    // both.
    const double a = (11.0 * ra - 12.0 * ga + ba) / 11.0;
    const double b = (ra + ga - 2.0 * ba) / 9.0;
    double hue = std::atan2(b, a) * 180.0 / std::numbers::pi;
    // atan2 answers -180 to 180 degrees, so -30 becomes 330.
    if (hue < 0) hue += 360.0;
    const double j = 100.0 * std::pow(vc.achromatic(adapted) / vc.aw, vc.surroundC * vc.z);
    // The 0.305 keeps the divisor above zero for black, where all responses are 0 and t comes out
    // as 0.
    const double t = 50000.0 / 13.0 * vc.eccentricity(hue * std::numbers::pi / 180.0) *
                     vc.surroundNc * vc.nbb * std::hypot(a, b) /
                     ((20.0 * ra + 20.0 * ga + 21.0 * ba) / 20.0 + 0.305);
    const double alpha = std::pow(t, 0.9) * vc.chromaFactor();
    return {hue, alpha * std::sqrt(j / 100.0), j};
}

Xyz toXyz(double j, double chroma, double hueDegrees) {
    const auto& vc = conditions();
    // At j = 0 the division would be by zero; alpha 0 makes t and gamma 0 instead.
    const double alpha = j <= 0 ? 0.0 : chroma / std::sqrt(j / 100.0);
    const double t = std::pow(alpha / vc.chromaFactor(), 1.0 / 0.9);
    const double h = hueDegrees * std::numbers::pi / 180.0;
    const double p1 = vc.eccentricity(h) * 50000.0 / 13.0 * vc.surroundNc * vc.nbb;
    // The weighted sum 2 ra + ga + 0.05 ba that lightness j calls for.
    const double p2 = vc.aw * std::pow(j / 100.0, 1.0 / (vc.surroundC * vc.z)) / vc.nbb;
    // The distance from grey in the a, b plane, chosen so that fromXyz() would find the same t
    // again.
    const double gamma =
        23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * std::cos(h) + 108.0 * t * std::sin(h));
    const double a = gamma * std::cos(h), b = gamma * std::sin(h);
    // Solves the equations for p2, a and b for the three responses. For a grey each is 460 / 1403
    // * p2, and 3.05 times that is p2 again.
    const double ra = (460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0;
    const double ga = (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0;
    const double ba = (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0;
    const std::array<double, 3> cones{vc.unadapt(ra) / vc.discount[0],
                                      vc.unadapt(ga) / vc.discount[1],
                                      vc.unadapt(ba) / vc.discount[2]};
    return multiply(vc.m16Inverse, cones);
}

}  // namespace veltro::cam16
