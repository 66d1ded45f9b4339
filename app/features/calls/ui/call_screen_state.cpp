/*
 * Mirrors the current call into properties for QML and passes the user's actions on to the call
 * service. CallsProviders announces each change of service; `useService` then moves the
 * connections over, and every state the service reports is copied by `onState` into `m_state`,
 * which most getters read. One signal, `changed`, covers all properties, so a new state, a stream
 * that comes or goes and a loaded chat refresh the screen alike. Without a service the state is a
 * default one and the actions do nothing.
 */
#include "features/calls/ui/call_screen_state.h"

#include "core/async/start_detached.h"
#include "features/calls/call_service.h"
#include "features/calls/calls_providers.h"
#include "features/chats/providers/chats_providers.h"

namespace veltro {

CallScreenState::CallScreenState(CallsProviders* providers, QObject* parent)
    : QObject(parent), m_providers(providers) {
    if (m_providers) follow();
}

CallScreenState::~CallScreenState() = default;

// Providers passed to the constructor are followed already; returning here keeps `serviceChanged`
// from being connected twice.
void CallScreenState::classBegin() {
    if (m_providers) return;
    m_providers = CallsProviders::forObject(this);
    if (m_providers) follow();
}

void CallScreenState::follow() {
    connect(m_providers, &CallsProviders::serviceChanged, this,
            [this] { useService(m_providers->service()); });
    // The signal tells only of later changes, so the service that exists now is taken up by hand.
    useService(m_providers->service());
}

void CallScreenState::useService(CallService* service) {
    // The stored handles can be disconnected even when the old service is already destroyed and
    // `m_service` has turned null. They also leave the connection to the providers alone.
    for (const QMetaObject::Connection& connection : std::as_const(m_serviceConnections))
        disconnect(connection);
    m_serviceConnections.clear();
    m_service = service;
    if (m_service) {
        m_serviceConnections << connect(m_service, &CallService::stateChanged, this,
                                        &CallScreenState::onState)
                             << connect(&m_service->localRenderer(), &VideoRenderer::streamChanged,
                                        this, &CallScreenState::changed)
                             << connect(&m_service->remoteRenderer(), &VideoRenderer::streamChanged,
                                        this, &CallScreenState::changed);
    }
    // Shows the new service's state without waiting for its next signal; with no service, the
    // default state replaces what was left of the last call.
    onState(m_service ? m_service->state() : CallState{});
}

void CallScreenState::onState(const CallState& state) {
    m_state = state;
    watchChat();
    emit changed();
}

// The chat tells the name of an incoming call's caller.
void CallScreenState::watchChat() {
    const QString chatId = m_state.chatId.value_or(QString());
    // State changes within the same call keep the chat already held; only another id, or none,
    // lets it go.
    if (chatId == m_chatId) return;
    m_chatId = chatId;
    m_chat.reset();
    // The chats are reached through the parent of the call providers. When that is not a
    // ChatsProviders, the name must come from the state itself.
    ChatsProviders* chats =
        m_providers ? qobject_cast<ChatsProviders*>(m_providers->parent()) : nullptr;
    if (chatId.isEmpty() || !chats) return;
    m_chat = chats->chat(chatId);
    // The chat may still be loading; its name reaches the screen through this signal.
    connect(m_chat.get(), &AsyncState::changed, this, &CallScreenState::changed);
}

bool CallScreenState::shown() const {
    switch (m_state.phase) {
        case CallPhase::Outgoing:
        case CallPhase::Incoming:
        case CallPhase::Connecting:
        case CallPhase::Active:
            // `m_state` is a copy and can outlive the service, so the phase alone does not prove
            // that there is a call to show.
            return m_service != nullptr;
        default:
            return false;
    }
}

QString CallScreenState::phase() const {
    switch (m_state.phase) {
        case CallPhase::Outgoing:
            return QStringLiteral("outgoing");
        case CallPhase::Incoming:
            return QStringLiteral("incoming");
        case CallPhase::Connecting:
            return QStringLiteral("connecting");
        case CallPhase::Active:
            return QStringLiteral("active");
        default:
            return {};
    }
}

// Takes the name from the state first, then from the chat. `memberName` falls back to the user id,
// so the fixed word at the end is left for a chat that has not loaded or a call without a peer id.
QString CallScreenState::peerName() const {
    if (m_state.peerName && !m_state.peerName->isEmpty()) return *m_state.peerName;
    if (m_chat && m_state.peerUserId) {
        if (const std::optional<Chat>* chat = m_chat->value(); chat && *chat) {
            const QString name = (*chat)->memberName(*m_state.peerUserId);
            if (!name.isEmpty()) return name;
        }
    }
    return QStringLiteral("Собеседник");
}

VideoRenderer* CallScreenState::localVideo() const {
    return m_service ? &m_service->localRenderer() : nullptr;
}

VideoRenderer* CallScreenState::remoteVideo() const {
    return m_service ? &m_service->remoteRenderer() : nullptr;
}

bool CallScreenState::showsLocalVideo() const {
    return m_state.video && m_service && m_service->localRenderer().hasStream();
}

bool CallScreenState::showsRemoteVideo() const {
    return m_state.video && m_service && m_service->remoteRenderer().hasStream();
}

// `peerName` always has a fallback, so this is not empty even before the name is known.
QString CallScreenState::initial() const {
    return peerName().left(1).toUpper();
}

QString CallScreenState::elapsedText(std::chrono::milliseconds elapsed) {
    // Part seconds are cut off and minutes run past 59: 3725000 ms is 3725 s and shows as "62:05".
    const qint64 seconds = elapsed.count() / 1000;
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QChar(u'0'))
        .arg(seconds % 60, 2, 10, QChar(u'0'));
}

QString CallScreenState::statusText() const {
    switch (m_state.phase) {
        case CallPhase::Outgoing:
            return QStringLiteral("Звоним…");
        case CallPhase::Incoming:
            return m_state.video ? QStringLiteral("Входящий видеозвонок")
                                 : QStringLiteral("Входящий звонок");
        case CallPhase::Connecting:
            return QStringLiteral("Соединение…");
        case CallPhase::Active:
            return elapsedText(m_state.elapsed);
        default:
            return {};
    }
}

void CallScreenState::accept() {
    // The service's answer is a coroutine; it runs on by itself and the button's handler returns
    // without its result.
    if (m_service) startDetached(m_service->accept());
}
void CallScreenState::reject() {
    if (m_service) startDetached(m_service->reject());
}
void CallScreenState::hangup() {
    if (m_service) startDetached(m_service->hangup());
}
void CallScreenState::toggleMic() {
    if (m_service) m_service->toggleMic();
}
void CallScreenState::toggleCam() {
    if (m_service) m_service->toggleCam();
}
void CallScreenState::switchCamera() {
    if (m_service) m_service->switchCamera();
}

}  // namespace veltro
