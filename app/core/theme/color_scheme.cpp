#include "core/theme/color_scheme.h"

#include "core/theme/tonal_palette.h"

#include <algorithm>

namespace veltro {

QColor lerpColor(const QColor& from, const QColor& to, double t) {
    const auto mix = [t](int a, int b) { return std::clamp(int(a + (b - a) * t + 0.5), 0, 255); };
    return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()), mix(from.blue(), to.blue()),
                  mix(from.alpha(), to.alpha()));
}

ColorScheme ColorScheme::fromSeed(QColor seed, bool dark) {
    const auto source = TonalPalette::fromColor(seed);
    const TonalPalette primary(source.hue(), source.chroma());
    const TonalPalette secondary(source.hue(), source.chroma() / 3.0);
    const TonalPalette tertiary(source.hue() + 60.0, source.chroma() / 2.0);
    const TonalPalette neutral(source.hue(), source.chroma() / 12.0);
    const TonalPalette neutralVariant(source.hue(), source.chroma() / 6.0);
    const auto errorPalette = TonalPalette::fromColor(QColor(0xFFB3261E));
    // Light tone, dark tone.
    const auto pick = [dark](const TonalPalette& palette, double light, double darkTone) {
        return palette.tone(dark ? darkTone : light);
    };

    ColorScheme s;
    s.dark = dark;
    s.primary = pick(primary, 40, 80);
    s.onPrimary = pick(primary, 100, 20);
    s.primaryContainer = pick(primary, 90, 30);
    s.onPrimaryContainer = pick(primary, 10, 90);
    s.secondary = pick(secondary, 40, 80);
    s.onSecondary = pick(secondary, 100, 20);
    s.secondaryContainer = pick(secondary, 90, 30);
    s.onSecondaryContainer = pick(secondary, 10, 90);
    s.tertiary = pick(tertiary, 40, 80);
    s.onTertiary = pick(tertiary, 100, 20);
    s.error = pick(errorPalette, 40, 80);
    s.onError = pick(errorPalette, 100, 20);
    s.surface = pick(neutral, 98, 6);
    s.onSurface = pick(neutral, 10, 90);
    s.onSurfaceVariant = pick(neutralVariant, 30, 80);
    s.surfaceContainer = pick(neutral, 94, 12);
    s.surfaceContainerHigh = pick(neutral, 92, 17);
    s.surfaceContainerHighest = pick(neutral, 90, 22);
    s.outline = pick(neutralVariant, 50, 60);
    s.outlineVariant = pick(neutralVariant, 80, 30);
    return s;
}

ColorScheme ColorScheme::lerp(const ColorScheme& o, double t) const {
    ColorScheme s;
    s.dark = t < 0.5 ? dark : o.dark;
    const auto mix = [t](const QColor& a, const QColor& b) { return lerpColor(a, b, t); };
    s.primary = mix(primary, o.primary);
    s.onPrimary = mix(onPrimary, o.onPrimary);
    s.primaryContainer = mix(primaryContainer, o.primaryContainer);
    s.onPrimaryContainer = mix(onPrimaryContainer, o.onPrimaryContainer);
    s.secondary = mix(secondary, o.secondary);
    s.onSecondary = mix(onSecondary, o.onSecondary);
    s.secondaryContainer = mix(secondaryContainer, o.secondaryContainer);
    s.onSecondaryContainer = mix(onSecondaryContainer, o.onSecondaryContainer);
    s.tertiary = mix(tertiary, o.tertiary);
    s.onTertiary = mix(onTertiary, o.onTertiary);
    s.error = mix(error, o.error);
    s.onError = mix(onError, o.onError);
    s.surface = mix(surface, o.surface);
    s.onSurface = mix(onSurface, o.onSurface);
    s.onSurfaceVariant = mix(onSurfaceVariant, o.onSurfaceVariant);
    s.surfaceContainer = mix(surfaceContainer, o.surfaceContainer);
    s.surfaceContainerHigh = mix(surfaceContainerHigh, o.surfaceContainerHigh);
    s.surfaceContainerHighest = mix(surfaceContainerHighest, o.surfaceContainerHighest);
    s.outline = mix(outline, o.outline);
    s.outlineVariant = mix(outlineVariant, o.outlineVariant);
    return s;
}

}  // namespace veltro
