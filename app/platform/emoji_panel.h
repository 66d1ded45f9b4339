#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace veltro::platform {

// One emoji of the panel: its text (a fully-qualified sequence), its English name and, when it
// comes in skin tones, the text of each toned form in the data's order.
struct EmojiEntry {
    QString text;
    QString name;
    QStringList skinTones;
    friend bool operator==(const EmojiEntry&, const EmojiEntry&) = default;
};

// One category of the panel (the data's group), its emoji in the data's order.
struct EmojiCategory {
    QString name;
    QList<EmojiEntry> emoji;
    friend bool operator==(const EmojiCategory&, const EmojiCategory&) = default;
};

// The emoji panel with recently used emoji. A host without emoji data of its own has an empty
// catalogue and no recents.
class EmojiPanel {
public:
    static constexpr const char* registrationName = "emoji_panel";
    static constexpr int recentsLimit = 28;
    virtual ~EmojiPanel() = default;

    // Every category with its emoji, read on the first call (not at start-up) and kept.
    virtual QList<EmojiCategory> catalogue() { return {}; }
    // Up to `recentsLimit` emoji texts, the most recently used first.
    virtual QStringList recentEmoji() const { return {}; }
    // Puts `emoji` first among the recents (once), dropping the oldest beyond the limit.
    virtual void recordUse(const QString& emoji) { (void)emoji; }
};

}  // namespace veltro::platform
