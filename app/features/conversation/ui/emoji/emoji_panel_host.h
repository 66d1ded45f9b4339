#pragma once

#include "platform/emoji_panel.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;

namespace veltro {

// The registered emoji panel as the pickers of one engine reach it: its catalogue, read on the
// first request and narrowed once to what the colour emoji font draws, and its recents.
class EmojiPanelHost : public QObject {
    Q_OBJECT
public:
    using DrawCheck = std::function<bool(const QString&)>;

    // Without a panel the pickers show an empty catalogue and no recents. Without `draws` the
    // installed colour emoji font decides (everything passes when it is missing).
    explicit EmojiPanelHost(std::shared_ptr<platform::EmojiPanel> panel, DrawCheck draws = {},
                            QObject* parent = nullptr);
    ~EmojiPanelHost() override;

    const QList<platform::EmojiCategory>& catalogue();
    QStringList recentEmoji();
    void recordUse(const QString& emoji);

    static void install(QQmlEngine& engine, EmojiPanelHost& host);
    // The host of the engine that created `object`; null when none is installed.
    static EmojiPanelHost* forObject(const QObject* object);

private:
    bool draws(const QString& emoji);

    std::shared_ptr<platform::EmojiPanel> m_panel;
    DrawCheck m_draws;
    std::optional<QList<platform::EmojiCategory>> m_catalogue;
};

}  // namespace veltro
