/*
 * Stands between the platform's emoji panel and its users, passing on the catalogue and the recent
 * emoji only as far as the draw check accepts them. The check and the filtered catalogue are
 * settled on first use and then kept, while the recents are read and filtered on each call.
 */
#include "features/conversation/ui/emoji/emoji_panel_host.h"

#include "core/logging/log_categories.h"
#include "core/ui/engine_scoped.h"
#include "features/conversation/ui/emoji/emoji_font_coverage.h"

namespace veltro {

// A null panel is replaced by a plain platform::EmojiPanel, so the other methods use m_panel
// without a check.
EmojiPanelHost::EmojiPanelHost(std::shared_ptr<platform::EmojiPanel> panel, DrawCheck draws,
                               QObject* parent)
    : QObject(parent),
      m_panel(panel ? std::move(panel) : std::make_shared<platform::EmojiPanel>()),
      m_draws(std::move(draws)) {}

EmojiPanelHost::~EmojiPanelHost() = default;

bool EmojiPanelHost::draws(const QString& emoji) {
    if (!m_draws) {
        // Looked up only when the constructor got no check; the outcome stays in m_draws, so a
        // font installed later goes unnoticed by this host.
        const EmojiFontCoverage font = EmojiFontCoverage::colourEmojiFont();
        if (font.isValid()) {
            // The font is captured by value because the local one ends with this call.
            m_draws = [font](const QString& text) { return font.draws(text); };
        } else {
            qCWarning(lcEmoji).noquote() << "font" << kEmojiFontFamily
                                         << "not found: every emoji is offered in the default font";
            // An invalid font would refuse everything and leave the catalogue empty, so here
            // everything is accepted.
            m_draws = [](const QString&) { return true; };
        }
    }
    return m_draws(emoji);
}

const QList<platform::EmojiCategory>& EmojiPanelHost::catalogue() {
    if (!m_catalogue) {
        m_catalogue =
            drawableOnly(m_panel->catalogue(), [this](const QString& e) { return draws(e); });
    }
    // The reference points into the host and must not outlive it.
    return *m_catalogue;
}

QStringList EmojiPanelHost::recentEmoji() {
    QStringList recents = m_panel->recentEmoji();
    recents.removeIf([this](const QString& e) { return !draws(e); });
    return recents;
}

void EmojiPanelHost::recordUse(const QString& emoji) {
    m_panel->recordUse(emoji);
}

void EmojiPanelHost::install(QQmlEngine& engine, EmojiPanelHost& host) {
    EngineScoped<EmojiPanelHost>::install(engine, host);
}

EmojiPanelHost* EmojiPanelHost::forObject(const QObject* object) {
    return EngineScoped<EmojiPanelHost>::forObject(object);
}

}  // namespace veltro
