/*
 * Gives the parts of the synchronisation their access to the service: its lifetime, its signals
 * and its connection state. Work started here runs in a coroutine holding a shared pointer to the
 * service, so what the work refers to inside the service outlives each suspension. Signals and the
 * connection check ask disposed() first, which reads whether the service's own store view is
 * closed.
 */
#include "features/chats/data/sync/sync_context.h"

#include "core/async/start_detached.h"
#include "core/logging/log_categories.h"
#include "core/ws/ws_client.h"
#include "features/chats/data/sync_service.h"

namespace veltro {

SyncContext::SyncContext(SyncService& service, ChatsApi& api_, LocalStore& shared, WsClient& ws_,
                         QString me_, SyncSettings settings_)
    : m_service(service),
      m_store(shared),
      api(api_),
      store(m_store),
      ws(ws_),
      me(std::move(me_)),
      settings(settings_) {}

bool SyncContext::connected() const {
    // The order matters: the short circuit keeps `ws` from being touched once disposed.
    return !disposed() && ws.state() == WsState::connected;
}

namespace {
// Parameters, not captures: the service and the work live in this coroutine's frame.
QCoro::Task<> keepingAlive([[maybe_unused]] std::shared_ptr<SyncService> service,
                           std::function<QCoro::Task<>()> work) {
    co_await work();
}
}  // namespace

QCoro::Task<> SyncContext::keepAlive(std::function<QCoro::Task<>()> work) const {
    // shared_from_this() throws unless a shared_ptr already owns the service, so this can't be
    // called from the service's constructor.
    return keepingAlive(m_service.shared_from_this(), std::move(work));
}

void SyncContext::detach(std::function<QCoro::Task<>()> work, QString failureLine) const {
    QCoro::Task<> run = keepAlive(std::move(work));
    if (failureLine.isEmpty()) {
        startDetached(std::move(run));
        return;
    }
    // Copies the line, as detach has usually returned before a failure is reported.
    startDetached(std::move(run), [failureLine](const QString& error) {
        qCDebug(lcSync).noquote() << failureLine + error;
    });
}

void SyncContext::publishUploadProgress(const QString& clientMsgId, double fraction) const {
    if (!disposed()) emit m_service.uploadProgress(clientMsgId, fraction);
}

void SyncContext::publishForeignMessage(const NewForeignMessage& notice) const {
    if (!disposed()) emit m_service.newForeignMessage(notice);
}

void SyncContext::publishPresence(const PresenceMap& presence) const {
    if (!disposed()) emit m_service.presenceChanged(presence);
}

void SyncContext::publishSendRefused(const QString& chatId) const {
    if (!disposed()) emit m_service.sendRefused(chatId);
}

}  // namespace veltro
