/*
 * Computes what a location bubble shows each time it is read, from the message, the clock and the
 * map sources, so valuesChanged is what makes bindings read again. A ticker repeats that signal
 * while the share is live and the view is on screen. A new message, a change of visibility and
 * each tick all end in syncTicker, which matches the timer to the current state. Opening the map
 * and stopping the share are passed on to other objects.
 */
#include "features/conversation/ui/location/location_bubble_state.h"

#include "core/async/start_detached.h"
#include "core/logging/log_categories.h"
#include "core/ui/screen_services.h"
#include "features/chats/data/live_location_service.h"
#include "features/chats/providers/chats_providers.h"
#include "features/conversation/ui/location/live_remaining.h"
#include "features/conversation/ui/location/map_tile_provider.h"
#include "features/conversation/ui/location/map_tiles.h"
#include "features/conversation/ui/text/link_opener.h"

#include <QQmlEngine>
#include <QVariantMap>

namespace veltro {

LocationBubbleState::LocationBubbleState(ChatsProviders* chats, ScreenServices* services,
                                         LocationBubbleSettings settings, QObject* parent)
    : QObject(parent), m_settings(std::move(settings)), m_chats(chats), m_services(services) {
    m_ticker.setInterval(m_settings.tick);
    connect(&m_ticker, &QTimer::timeout, this, [this] {
        // The tick that first finds the share over still emits, which gives the badge its ended
        // text; syncTicker then stops the timer.
        emit valuesChanged();
        syncTicker();
    });
}

void LocationBubbleState::classBegin() {
    // QML calls this before it sets any property, so the bindings already find the providers, the
    // services and the tile provider in place. What the constructor was given is kept.
    if (!m_chats) m_chats = ChatsProviders::forObject(this);
    if (!m_services) m_services = ScreenServices::forObject(this);
    if (QQmlEngine* engine = qmlEngine(this)) MapTileProvider::ensureInstalled(*engine);
}

void LocationBubbleState::setMessage(const MessageRecord& message) {
    m_message = message;
    emit valuesChanged();
    syncTicker();
}

void LocationBubbleState::setIsMine(bool mine) {
    if (mine == m_isMine) return;
    m_isMine = mine;
    emit valuesChanged();
}

void LocationBubbleState::setOnScreen(bool onScreen) {
    if (onScreen == m_onScreen) return;
    m_onScreen = onScreen;
    emit onScreenChanged();
    // Back on screen the badge may be stale by many seconds.
    if (onScreen) emit valuesChanged();
    syncTicker();
}

bool LocationBubbleState::liveActive() const {
    // The check for a location comes first because the optional is dereferenced right after it.
    return hasLocation() && m_message.message().location->isLiveActive(m_settings.now());
}

QString LocationBubbleState::badgeText() const {
    if (!live()) return {};
    const bool active = liveActive();
    // The remaining time is asked for only while the share runs. If it comes back empty, the badge
    // says "В эфире" alone.
    return liveBadgeText(active, active ? liveRemainingText(m_message.message().location->expiresAt,
                                                            m_settings.now())
                                        : QString());
}

QVariantList LocationBubbleState::tiles() const {
    QVariantList list;
    if (!hasLocation() || !m_services || m_services->mapSources().tileTemplate.isEmpty())
        return list;
    const LocationData& at = *m_message.message().location;
    // The point lies in the middle of the preview, at (120, 80), and each tile's x and y count
    // from the preview's top left corner, so tiles at the edges can have negative ones.
    for (const MapTile& tile : tilesCovering(at.lat, at.lon, kZoom, QSizeF(kPreviewSize))) {
        list << QVariantMap{{QStringLiteral("source"), MapTileProvider::sourceFor(tile)},
                            {QStringLiteral("x"), tile.topLeft.x()},
                            {QStringLiteral("y"), tile.topLeft.y()}};
    }
    return list;
}

void LocationBubbleState::syncTicker() {
    const bool wanted = liveActive() && m_onScreen;
    // Leaves a timer that is already right alone: starting it again would restart its interval,
    // and frequent calls could then keep it from ever firing.
    if (wanted == m_ticker.isActive()) return;
    if (wanted)
        m_ticker.start();
    else
        m_ticker.stop();
    emit tickingChanged();
}

void LocationBubbleState::openMap() const {
    if (!hasLocation()) return;
    // The link is empty both without services and without a web map origin, so the one check below
    // covers both cases.
    const QString link = m_services ? webMapLink(m_services->mapSources().webMapOrigin,
                                                 m_message.message().location->lat,
                                                 m_message.message().location->lon)
                                    : QString();
    if (link.isEmpty()) {
        qCDebug(lcScreens).noquote() << "location: no web map to open";
        return;
    }
    LinkOpener::open(m_services, link);
}

void LocationBubbleState::stop() {
    // showStop also implies that the message has a location, which the call below relies on when
    // it dereferences it.
    if (!showStop() || !m_chats) return;
    std::shared_ptr<LiveLocationService> service = m_chats->liveLocationService();
    if (!service) return;
    const Message& message = m_message.message();
    // The error handler captures nothing of this object, so it does not matter to it whether the
    // bubble still exists when the stop fails.
    startDetached(
        service->stop(message.chatId, message.seq, message.location->lat, message.location->lon),
        [](const QString& error) {
            qCDebug(lcScreens).noquote() << QStringLiteral("location: stop failed: ") + error;
        });
}

}  // namespace veltro
