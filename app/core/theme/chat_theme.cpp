/*
 * Holds the light and dark chat palettes and blends any palette towards another, colour by colour.
 * light(), dark() and lerp() fill the result by position, so all three must keep the same order of
 * colours.
 */
#include "core/theme/chat_theme.h"

#include "core/theme/color_scheme.h"

namespace veltro {

namespace {
// fromRgba() keeps the alpha byte, which the QColor(QRgb) constructor would drop.
QColor argb(QRgb value) {
    return QColor::fromRgba(value);
}
}  // namespace

ChatTheme ChatTheme::light() {
    // Values are 0xAARRGGBB in the order lerp() lists by name: the sixth, 0x99000000, is the
    // service bubble, black at 153 / 255 = 60 % opacity.
    return {argb(0xFFDDEFC9), argb(0xFFFFFFFF), argb(0xFF0B1620), argb(0xFF0B1620),
            argb(0xFFCED9C4), argb(0x99000000), argb(0x0A000000), argb(0xFF8A9AA8),
            argb(0xFF1F8FFF), argb(0x16324021)};
}

ChatTheme ChatTheme::dark() {
    return {argb(0xFF2B5278), argb(0xFF1E2C3A), argb(0xFFECF2F8), argb(0xFFECF2F8),
            argb(0xFF0E1621), argb(0x66101A24), argb(0x14FFFFFF), argb(0xFF7E97AC),
            argb(0xFF59A4F5), argb(0x12FFFFFF)};
}

ChatTheme ChatTheme::lerp(const std::optional<ChatTheme>& other, double t) const {
    // With nothing to blend towards, the palette stays as it is, whatever t is.
    if (!other) return *this;
    const auto mix = [t](const QColor& a, const QColor& b) { return lerpColor(a, b, t); };
    return {mix(outgoingBubble, other->outgoingBubble),
            mix(incomingBubble, other->incomingBubble),
            mix(outgoingText, other->outgoingText),
            mix(incomingText, other->incomingText),
            mix(background, other->background),
            mix(serviceBubble, other->serviceBubble),
            mix(hoverTint, other->hoverTint),
            mix(metaText, other->metaText),
            mix(readTick, other->readTick),
            mix(patternDot, other->patternDot)};
}

ChatTheme chatThemeOf(const std::optional<ChatTheme>& extension) {
    return extension.value_or(ChatTheme::light());
}

}  // namespace veltro
