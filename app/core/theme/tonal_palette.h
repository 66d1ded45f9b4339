#pragma once

#include "core/theme/hct.h"

namespace veltro {

// One hue and chroma from which colours of every tone are drawn (Hct::toColor).
class TonalPalette {
public:
    TonalPalette(double hueDegrees, double chroma) : m_hue(hueDegrees), m_chroma(chroma) {}

    QColor tone(double tone) const { return Hct::toColor(m_hue, m_chroma, tone); }
    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }

private:
    double m_hue;
    double m_chroma;
};

}  // namespace veltro
