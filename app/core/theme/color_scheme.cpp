/*
 * Builds a full set of colour roles from one seed and blends two such sets. The seed is reduced to
 * its hue, paletteOf turns that hue into a palette for each group of roles, and kRoles says which
 * tone of which palette a role takes in light and in dark. fromSeed and lerp both walk kRoles and
 * write through its member pointers, so a role missing from the table would stay an invalid QColor
 * in their results.
 */
#include "core/theme/color_scheme.h"

#include "core/theme/tonal_palette.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace veltro {

namespace {
// The enumerators name the hue and chroma pairs that paletteOf hands out; several roles share one
// palette and differ only in tone.
enum class Palette { Primary, Secondary, Tertiary, Error, Neutral, NeutralVariant };

// One table row: a pointer to the ColorScheme field it fills, the palette it draws from and its
// tone for each brightness, on the scale where 0 is black and 100 is white.
struct Role {
    QColor ColorScheme::*member;
    Palette palette;
    double lightTone;
    double darkTone;
};

// The tonal-spot tones. At standard contrast each tone already meets its role's contrast target
// against its background (an on-colour of a tone-40 role cannot get lighter than 100), so the
// rule's contrast adjustment changes none of them.
constexpr std::array kRoles{
    Role{&ColorScheme::primary, Palette::Primary, 40, 80},
    Role{&ColorScheme::onPrimary, Palette::Primary, 100, 20},
    Role{&ColorScheme::primaryContainer, Palette::Primary, 90, 30},
    Role{&ColorScheme::onPrimaryContainer, Palette::Primary, 10, 90},
    Role{&ColorScheme::inversePrimary, Palette::Primary, 80, 40},
    Role{&ColorScheme::secondary, Palette::Secondary, 40, 80},
    Role{&ColorScheme::onSecondary, Palette::Secondary, 100, 20},
    Role{&ColorScheme::secondaryContainer, Palette::Secondary, 90, 30},
    Role{&ColorScheme::onSecondaryContainer, Palette::Secondary, 10, 90},
    Role{&ColorScheme::tertiary, Palette::Tertiary, 40, 80},
    Role{&ColorScheme::onTertiary, Palette::Tertiary, 100, 20},
    Role{&ColorScheme::tertiaryContainer, Palette::Tertiary, 90, 30},
    Role{&ColorScheme::onTertiaryContainer, Palette::Tertiary, 10, 90},
    Role{&ColorScheme::error, Palette::Error, 40, 80},
    Role{&ColorScheme::onError, Palette::Error, 100, 20},
    Role{&ColorScheme::errorContainer, Palette::Error, 90, 30},
    Role{&ColorScheme::onErrorContainer, Palette::Error, 10, 90},
    Role{&ColorScheme::surface, Palette::Neutral, 98, 6},
    Role{&ColorScheme::onSurface, Palette::Neutral, 10, 90},
    Role{&ColorScheme::surfaceDim, Palette::Neutral, 87, 6},
    Role{&ColorScheme::surfaceBright, Palette::Neutral, 98, 24},
    Role{&ColorScheme::surfaceContainerLowest, Palette::Neutral, 100, 4},
    Role{&ColorScheme::surfaceContainerLow, Palette::Neutral, 96, 10},
    Role{&ColorScheme::surfaceContainer, Palette::Neutral, 94, 12},
    Role{&ColorScheme::surfaceContainerHigh, Palette::Neutral, 92, 17},
    Role{&ColorScheme::surfaceContainerHighest, Palette::Neutral, 90, 22},
    Role{&ColorScheme::onSurfaceVariant, Palette::NeutralVariant, 30, 80},
    Role{&ColorScheme::inverseSurface, Palette::Neutral, 20, 90},
    Role{&ColorScheme::inverseOnSurface, Palette::Neutral, 95, 20},
    Role{&ColorScheme::outline, Palette::NeutralVariant, 50, 60},
    Role{&ColorScheme::outlineVariant, Palette::NeutralVariant, 80, 30},
};

// Tonal spot: the seed's hue at calm chromas, the tertiary a sixth of the circle further on, and
// a fixed red for errors.
TonalPalette paletteOf(Palette palette, double seedHue) {
    // The seed hue sets the hue of every palette but Error, whose hue and chroma are both fixed,
    // so errors look the same under any seed.
    switch (palette) {
        case Palette::Primary:
            return {seedHue, 36.0};
        case Palette::Secondary:
            return {seedHue, 16.0};
        case Palette::Tertiary:
            // fmod keeps the shifted hue within the circle: a seed hue of 330 gives 390, which
            // wraps to 30.
            return {std::fmod(seedHue + 60.0, 360.0), 24.0};
        case Palette::Error:
            return {25.0, 84.0};
        case Palette::Neutral:
            return {seedHue, 6.0};
        case Palette::NeutralVariant:
            return {seedHue, 8.0};
    }
    // Reached only by a value outside the enumerators; chroma 0 then yields a plain grey.
    return {seedHue, 0.0};
}
}  // namespace

// Adding 0.5 before the cast rounds to the nearest integer: from 10 to 20 at t = 0.25 is 12.5,
// plus 0.5 is 13. The clamp keeps channels valid when t lies outside 0 to 1.
QColor lerpColor(const QColor& from, const QColor& to, double t) {
    const auto mix = [t](int a, int b) { return std::clamp(int(a + (b - a) * t + 0.5), 0, 255); };
    return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()),
                  mix(from.blue(), to.blue()), mix(from.alpha(), to.alpha()));
}

ColorScheme ColorScheme::fromSeed(QColor seed, bool dark) {
    // Only the hue survives from the seed, so a pale and a vivid seed of equal hue give the same
    // scheme.
    const double hue = Hct::fromColor(seed).hue;
    ColorScheme s;
    s.dark = dark;
    for (const auto& role : kRoles)
        s.*role.member = paletteOf(role.palette, hue).tone(dark ? role.darkTone : role.lightTone);
    return s;
}

ColorScheme ColorScheme::lerp(const ColorScheme& o, double t) const {
    ColorScheme s;
    // A flag cannot be blended, so it switches at the midpoint; t = 0.5 already takes the other
    // scheme's value.
    s.dark = t < 0.5 ? dark : o.dark;
    for (const auto& role : kRoles)
        s.*role.member = lerpColor(this->*role.member, o.*role.member, t);
    return s;
}

}  // namespace veltro
