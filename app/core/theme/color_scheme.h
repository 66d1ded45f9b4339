/*
 * Holds a complete set of interface colours as a plain value that C++ can copy and compare and QML
 * can read. A scheme is made by fromSeed for one brightness, and lerp produces the in-between
 * schemes of a fade using lerpColor for each role. The property list and the public fields mirror
 * each other, and the role table behind fromSeed and lerp has to list the same colours, so a new
 * role needs an entry in all three places.
 */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>

namespace veltro {

// The colour roles the screens use, generated from one seed colour for a brightness by the
// design system's tonal-spot rule (color_scheme.cpp).
class ColorScheme {
    // A gadget has no signals, so its properties cannot announce changes; whoever exposes a scheme
    // to QML must notify when it replaces the whole value.
    Q_GADGET
    QML_VALUE_TYPE(colorScheme)
    Q_PROPERTY(bool dark MEMBER dark)
    Q_PROPERTY(QColor primary MEMBER primary)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary)
    Q_PROPERTY(QColor primaryContainer MEMBER primaryContainer)
    Q_PROPERTY(QColor onPrimaryContainer MEMBER onPrimaryContainer)
    Q_PROPERTY(QColor inversePrimary MEMBER inversePrimary)
    Q_PROPERTY(QColor secondary MEMBER secondary)
    Q_PROPERTY(QColor onSecondary MEMBER onSecondary)
    Q_PROPERTY(QColor secondaryContainer MEMBER secondaryContainer)
    Q_PROPERTY(QColor onSecondaryContainer MEMBER onSecondaryContainer)
    Q_PROPERTY(QColor tertiary MEMBER tertiary)
    Q_PROPERTY(QColor onTertiary MEMBER onTertiary)
    Q_PROPERTY(QColor tertiaryContainer MEMBER tertiaryContainer)
    Q_PROPERTY(QColor onTertiaryContainer MEMBER onTertiaryContainer)
    Q_PROPERTY(QColor error MEMBER error)
    Q_PROPERTY(QColor onError MEMBER onError)
    Q_PROPERTY(QColor errorContainer MEMBER errorContainer)
    Q_PROPERTY(QColor onErrorContainer MEMBER onErrorContainer)
    Q_PROPERTY(QColor surface MEMBER surface)
    Q_PROPERTY(QColor onSurface MEMBER onSurface)
    Q_PROPERTY(QColor surfaceDim MEMBER surfaceDim)
    Q_PROPERTY(QColor surfaceBright MEMBER surfaceBright)
    Q_PROPERTY(QColor surfaceContainerLowest MEMBER surfaceContainerLowest)
    Q_PROPERTY(QColor surfaceContainerLow MEMBER surfaceContainerLow)
    Q_PROPERTY(QColor surfaceContainer MEMBER surfaceContainer)
    Q_PROPERTY(QColor surfaceContainerHigh MEMBER surfaceContainerHigh)
    Q_PROPERTY(QColor surfaceContainerHighest MEMBER surfaceContainerHighest)
    Q_PROPERTY(QColor onSurfaceVariant MEMBER onSurfaceVariant)
    Q_PROPERTY(QColor inverseSurface MEMBER inverseSurface)
    Q_PROPERTY(QColor inverseOnSurface MEMBER inverseOnSurface)
    Q_PROPERTY(QColor outline MEMBER outline)
    Q_PROPERTY(QColor outlineVariant MEMBER outlineVariant)
public:
    // Packed as alpha, red, green, blue: opaque, with red 31, green 143 and blue 255.
    static constexpr QRgb kSeed = 0xFF1F8FFF;

    // Records which set of tones the colours came from; changing it alone does not recolour
    // anything.
    bool dark = false;
    // The colours of a default-constructed scheme are invalid QColors until fromSeed or lerp
    // assigns them.
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer, inversePrimary;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor surface, onSurface, surfaceDim, surfaceBright;
    QColor surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh,
        surfaceContainerHighest;
    QColor onSurfaceVariant, inverseSurface, inverseOnSurface;
    QColor outline, outlineVariant;

    // Deterministic: the same seed and brightness give equal schemes.
    static ColorScheme fromSeed(QColor seed, bool dark);
    // Every role interpolated channel by channel; `dark` follows the nearer end.
    ColorScheme lerp(const ColorScheme& other, double t) const;

    // Compares `dark` as well as the colours, so schemes with identical colours but different
    // flags are unequal.
    bool operator==(const ColorScheme&) const = default;
};

// Linear interpolation of two colours, channel by channel (alpha included).
QColor lerpColor(const QColor& from, const QColor& to, double t);

}  // namespace veltro
