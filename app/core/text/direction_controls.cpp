#include "core/text/direction_controls.h"

#include <algorithm>

namespace veltro {

bool isDirectionControl(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x200E ||
           u == 0x200F || u == 0x061C;
}

QString withoutDirectionControls(const QString& text) {
    if (std::none_of(text.begin(), text.end(), isDirectionControl)) return text;
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (!isDirectionControl(c)) out.append(c);
    }
    return out;
}

}  // namespace veltro
