/*
 * Turns a stream of connection states into one visible flag, delayed by a single-shot timer.
 * States arrive through observe, which hides the bar when connected and otherwise starts the
 * timer; the bar appears only when the timer runs out with the connection still missing.
 */
#include "features/chats/ui/status/connection_banner_state.h"

#include "core/ui/screen_services.h"
#include "features/chats/providers/chats_providers.h"

namespace veltro {

ConnectionBannerState::ConnectionBannerState(QObject* parent)
    : ConnectionBannerState(ChatsProvidersSettings{}.connectionBannerGrace, parent) {}

ConnectionBannerState::ConnectionBannerState(std::chrono::milliseconds grace, QObject* parent)
    : QObject(parent) {
    m_grace.setSingleShot(true);
    m_grace.setInterval(grace);
    connect(&m_grace, &QTimer::timeout, this, &ConnectionBannerState::onGraceOver);
}

void ConnectionBannerState::componentComplete() {
    ChatsProviders* chats = ChatsProviders::forObject(this);
    // Set before attaching, because attach observes the current state and may start the timer with
    // this interval.
    if (chats) m_grace.setInterval(chats->settings().connectionBannerGrace);
    attach(chats, ScreenServices::forObject(this));
}

void ConnectionBannerState::attach(ChatsProviders* chats, ScreenServices* services) {
    if (services)
        connect(services, &ScreenServices::appResumed, this, &ConnectionBannerState::appResumed);
    if (!chats) {
        observe(std::nullopt);
        return;
    }
    connect(chats, &ChatsProviders::wsStateChanged, this,
            [this](WsState state) { observe(state); });
    // The state it is in now, not only the next change: a banner made while connected must not
    // count the connection as missing.
    observe(chats->wsState());
}

void ConnectionBannerState::observe(std::optional<WsState> latest) {
    m_latest = latest;
    if (connected()) {
        m_grace.stop();
        setShown(false);
        return;
    }
    // A running period is not restarted by further unconnected states: with a grace of 3000 ms,
    // another one at 2000 ms still shows the bar at 3000 ms.
    if (!m_shown && !m_grace.isActive()) m_grace.start();
}

void ConnectionBannerState::appResumed() {
    // Stopped first so that observe finds the timer idle and starts a full period.
    m_grace.stop();
    setShown(false);
    observe(m_latest);
}

void ConnectionBannerState::onGraceOver() {
    if (!connected()) setShown(true);
}

void ConnectionBannerState::setShown(bool shown) {
    if (shown == m_shown) return;
    m_shown = shown;
    emit shownChanged();
}

}  // namespace veltro
