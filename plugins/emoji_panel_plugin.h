#pragma once

#include "emoji_panel_recents.h"
#include "platform/emoji_panel.h"

#include <optional>

namespace veltro::plugins {

// The emoji panel over the Unicode emoji test data the system ships (package unicode-data),
// read once on the first request for the catalogue. Without the file the panel has recents
// only. The recents live in the application's settings.
class UnicodeEmojiPanel final : public platform::EmojiPanel {
public:
    static inline const QString systemDataFile =
        QStringLiteral("/usr/share/unicode/emoji/emoji-test.txt");

    // The system's data and the settings of the application's name (set before first use).
    UnicodeEmojiPanel();
    UnicodeEmojiPanel(QString dataFile, EmojiRecents::SettingsFactory openSettings);

    QList<platform::EmojiCategory> catalogue() override;
    QStringList recentEmoji() const override;
    void recordUse(const QString& emoji) override;

private:
    QString m_dataFile;
    std::optional<QList<platform::EmojiCategory>> m_catalogue;
    EmojiRecents m_recents;
};

}  // namespace veltro::plugins
