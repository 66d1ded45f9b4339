#pragma once

#include "platform/emoji_panel.h"

namespace veltro::test {

// An emoji panel of a given catalogue that counts the reads of it; its recents follow the
// panel's rules in memory.
class FakeEmojiPanel final : public platform::EmojiPanel {
public:
    QList<platform::EmojiCategory> categories;
    QStringList recents;
    int catalogueReads = 0;

    QList<platform::EmojiCategory> catalogue() override {
        ++catalogueReads;
        return categories;
    }
    QStringList recentEmoji() const override { return recents; }
    void recordUse(const QString& emoji) override {
        recents.removeAll(emoji);
        recents.prepend(emoji);
        while (recents.size() > recentsLimit) recents.removeLast();
    }
};

}  // namespace veltro::test
