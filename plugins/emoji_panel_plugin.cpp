/*
 * Serves the emoji catalogue from memory after parsing its data file on the first request, and
 * passes everything about recent emoji on to EmojiRecents, which opens its settings through the
 * factory given at construction.
 */
#include "emoji_panel_plugin.h"

#include "emoji_panel_data.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>

namespace veltro::plugins {

namespace {
Q_LOGGING_CATEGORY(lcEmoji, "veltro.emoji", QtInfoMsg)

std::unique_ptr<QSettings> applicationSettings() {
    // The names are read when the factory runs, not when the panel is built.
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QCoreApplication::organizationName(),
                                       QCoreApplication::applicationName());
}
}  // namespace

UnicodeEmojiPanel::UnicodeEmojiPanel() : UnicodeEmojiPanel(systemDataFile, applicationSettings) {}

UnicodeEmojiPanel::UnicodeEmojiPanel(QString dataFile, EmojiRecents::SettingsFactory openSettings)
    : m_dataFile(std::move(dataFile)), m_recents(std::move(openSettings), recentsLimit) {}

QList<platform::EmojiCategory> UnicodeEmojiPanel::catalogue() {
    if (!m_catalogue) {
        QElapsedTimer timer;
        timer.start();
        m_catalogue = readEmojiTestFile(m_dataFile);
        if (!m_catalogue) {
            qCWarning(lcEmoji).noquote()
                << "emoji data" << m_dataFile
                << "cannot be read: the emoji panel shows recently used emoji only";
            // An empty catalogue records the failed attempt, so later calls neither open the file
            // again nor repeat the warning.
            m_catalogue.emplace();
        } else {
            qsizetype count = 0;
            // Counts base emoji only; their skin tones are not added.
            for (const auto& category : *m_catalogue) count += category.emoji.size();
            qCDebug(lcEmoji).noquote()
                << "read" << count << "emoji in" << m_catalogue->size() << "categories from"
                << m_dataFile << "in" << timer.elapsed() << "ms";
        }
    }
    return *m_catalogue;
}

QStringList UnicodeEmojiPanel::recentEmoji() const {
    return m_recents.emoji();
}

void UnicodeEmojiPanel::recordUse(const QString& emoji) {
    m_recents.recordUse(emoji);
}

}  // namespace veltro::plugins
