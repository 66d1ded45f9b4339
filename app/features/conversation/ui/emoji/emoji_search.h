#pragma once

#include "platform/emoji_panel.h"

namespace veltro {

// The emoji whose English name has, for every word of `query`, a word starting with it (case
// aside), in the catalogue's order; none for a blank query.
QList<platform::EmojiEntry> searchEmoji(const QList<platform::EmojiCategory>& categories,
                                        const QString& query);

}  // namespace veltro
