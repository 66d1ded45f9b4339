#pragma once

#include "platform/emoji_panel.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace veltro::plugins {

// Reads the Unicode emoji test data ("code points ; status # glyph version name" lines under
// "# group:" headings). Only fully-qualified sequences are kept; a sequence with a skin-tone
// modifier becomes a tone of the emoji it modifies, not an emoji of its own. Components,
// less qualified forms, comments and malformed lines are left out; groups left empty are
// dropped.
QList<platform::EmojiCategory> parseEmojiTestData(QByteArrayView text);

// The file's categories; nothing when it cannot be read.
std::optional<QList<platform::EmojiCategory>> readEmojiTestFile(const QString& path);

}  // namespace veltro::plugins
