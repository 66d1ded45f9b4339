#pragma once

#include <QString>

namespace veltro {

// Characters as the user sees them (grapheme clusters): an emoji made of several code points,
// a flag or a letter with its accents counts once.
int graphemeCount(const QString& text);
// The text cut after its first `limit` characters as the user sees them.
QString limitGraphemes(const QString& text, int limit);

}  // namespace veltro
