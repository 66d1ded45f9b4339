/*
 * Keeps one call service in step with the signed-in user of a set of chat providers. The
 * constructor subscribes to user changes, then passes the current user through the same handler,
 * so start-up and later changes share one path. Lookups go from a context object to its chat
 * providers and on to their direct child, the holder.
 */
#include "features/calls/calls_providers.h"

#include "features/calls/data/ws_call_signalling.h"
#include "features/calls/ui/call_permission_dialog_state.h"
#include "features/chats/providers/chats_providers.h"
#include "platform/permissions.h"

namespace veltro {

CallsProviders::CallsProviders(ChatsProviders& chats, Platform platform, CallSettings settings)
    : QObject(&chats),
      m_chats(chats),
      m_platform(platform),
      m_settings(settings),
      m_rtcApi(chats.apiClient()) {
    connect(&chats, &ChatsProviders::currentUserIdChanged, this, &CallsProviders::onUser);
    onUser(chats.currentUserId());
}

CallsProviders::~CallsProviders() = default;

CallsProviders& CallsProviders::install(ChatsProviders& chats, Platform platform,
                                        CallSettings settings) {
    // The constructor makes the holder a child of `chats`, so a second install finds it here and
    // returns it; the platform and settings passed that time are ignored.
    if (auto* existing = chats.findChild<CallsProviders*>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new CallsProviders(chats, platform, settings);
}

CallsProviders* CallsProviders::forObject(const QObject* context) {
    ChatsProviders* chats = ChatsProviders::forObject(context);
    return chats ? chats->findChild<CallsProviders*>(QString(), Qt::FindDirectChildrenOnly)
                 : nullptr;
}

CallService* CallsProviders::serviceFor(const QObject* context) {
    CallsProviders* providers = context ? forObject(context) : nullptr;
    return providers ? providers->service() : nullptr;
}

CallPermissionDialogState* CallsProviders::permissionDialog() const {
    return m_permissionDialog;
}

void CallsProviders::setPermissionDialog(CallPermissionDialogState* dialog) {
    m_permissionDialog = dialog;
}

void CallsProviders::openAppSettings() {
    if (m_platform.permissions) m_platform.permissions->openAppSettings();
}

void CallsProviders::onUser(const QString& userId) {
    // Moving the pointer out makes service() return null before dispose() runs. deleteLater()
    // leaves the deletion to the event loop, so code of the old service still on the stack can
    // return first.
    if (std::unique_ptr<CallService> previous = std::move(m_service)) {
        previous->dispose();
        previous.release()->deleteLater();
    }
    if (!userId.isEmpty()) {
        CallService::Inputs inputs;
        inputs.signalling = std::make_shared<WsCallSignalling>(m_chats.wsClient());
        inputs.webRtc = m_platform.webRtc;
        inputs.permissions = m_platform.permissions;
        inputs.iceServers = [this] { return m_rtcApi.getIceServers(); };
        inputs.userId = userId;
        m_service = std::make_unique<CallService>(std::move(inputs), m_settings);
        m_service->start();
    }
    // Comes after the swap, so a listener that calls service() gets the new one, or null when
    // `userId` is empty.
    emit serviceChanged();
}

}  // namespace veltro
