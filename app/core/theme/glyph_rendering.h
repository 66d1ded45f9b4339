#pragma once

#include <optional>

namespace veltro {

// Draws the calling thread's outline fonts as FreeType does by default: without the stem
// darkening that Qt turns on for CFF-outlined fonts (the Inter files are), and therefore with
// the raster engine's plain glyph blend instead of its gamma-corrected one, which goes pixel by
// pixel through lookup tables and makes every glyph drawn over an opaque colour (a bubble, a
// window) about three times as costly, for text that looks the same at our sizes. Font engines
// made on this thread afterwards are affected, earlier ones keep their blending; call it before
// the first text is laid out. Does nothing where Qt draws text without FreeType.
void useUndarkenedOutlineFonts();

// Whether the calling thread's outline fonts are drawn that way; none where it cannot be told.
std::optional<bool> outlineFontsUndarkened();

}  // namespace veltro
