#include "emoji_panel_recents.h"

#include <QSet>

namespace veltro::plugins {

EmojiRecents::EmojiRecents(SettingsFactory openSettings, int limit)
    : m_openSettings(std::move(openSettings)), m_limit(limit) {}

QSettings& EmojiRecents::settings() const {
    if (!m_settings) m_settings = m_openSettings();
    return *m_settings;
}

QStringList EmojiRecents::emoji() const {
    // A value edited by hand or written by another version is read in the same shape as
    // recordUse keeps it.
    QStringList out;
    QSet<QString> seen;
    for (const QString& emoji : settings().value(settingsKey).toStringList()) {
        if (out.size() == m_limit) break;
        if (emoji.trimmed().isEmpty() || seen.contains(emoji)) continue;
        seen.insert(emoji);
        out.append(emoji);
    }
    return out;
}

void EmojiRecents::recordUse(const QString& emoji) {
    if (emoji.trimmed().isEmpty()) return;
    QStringList recents = this->emoji();
    recents.removeAll(emoji);
    recents.prepend(emoji);
    while (recents.size() > m_limit) recents.removeLast();
    settings().setValue(settingsKey, recents);
    settings().sync();
}

}  // namespace veltro::plugins
