#pragma once

#include <QSettings>
#include <QStringList>

#include <functional>
#include <memory>

namespace veltro::plugins {

// The recently used emoji, the most recent first, each once and at most `limit` of them, kept
// in settings so that they survive a restart. The settings are opened on first use.
class EmojiRecents {
public:
    using SettingsFactory = std::function<std::unique_ptr<QSettings>()>;
    static inline const QString settingsKey = QStringLiteral("emoji/recents");

    EmojiRecents(SettingsFactory openSettings, int limit);

    QStringList emoji() const;
    void recordUse(const QString& emoji);

private:
    QSettings& settings() const;

    SettingsFactory m_openSettings;
    int m_limit;
    mutable std::unique_ptr<QSettings> m_settings;
};

}  // namespace veltro::plugins
