/*
 * Backs the blocked users screen with the shared list and lets it unblock someone. attach() takes
 * hold of the list, and status() and users() derive what they return from it on each call instead
 * of keeping a copy. Unblocking does not edit the rows: a successful request has the list fetched
 * again, and the new rows arrive through its change signal.
 */
#include "features/moderation/ui/blocked_users_state.h"

#include "core/async/owner_guard.h"
#include "core/async/start_detached.h"
#include "core/ui/transient_messages.h"

namespace veltro {

BlockedUsersState::BlockedUsersState(ScreenServices* services, ChatsProviders* chats,
                                     QObject* parent)
    : ChatsStateBase(services, chats, parent) {
    attachOnce();
}

void BlockedUsersState::attach() {
    m_moderation = &ModerationProviders::of(*chats());
    m_blocked = m_moderation->blockedUsers();
    connect(m_blocked.get(), &AsyncState::changed, this, &BlockedUsersState::changed);
    // The shared list may already be filled by another holder, in which case no signal of its own
    // would follow.
    emit changed();
}

QString BlockedUsersState::status() const {
    // Loading is tested before error and value, so value() is read only when neither of the first
    // two holds.
    if (!m_blocked || m_blocked->isLoading()) return QStringLiteral("loading");
    if (m_blocked->hasError()) return QStringLiteral("failed");
    return m_blocked->value()->isEmpty() ? QStringLiteral("empty") : QStringLiteral("list");
}

QVariantList BlockedUsersState::users() const {
    QVariantList rows;
    if (!m_blocked || !m_blocked->hasValue()) return rows;
    for (const BlockedUser& user : *m_blocked->value()) rows.append(user.toVariantMap());
    return rows;
}

void BlockedUsersState::retry() {
    if (m_moderation) m_moderation->invalidateBlockedUsers();
}

void BlockedUsersState::unblock(const QString& userId) {
    if (m_moderation) startDetached(runUnblock(userId));
}

QCoro::Task<void> BlockedUsersState::runUnblock(QString userId) {
    const OwnerGuard screen(this);
    // A local copy, because after the wait this object may be gone and its members with it; the
    // pointer also turns null if the providers are destroyed.
    QPointer<ModerationProviders> moderation = m_moderation;
    bool succeeded = true;
    try {
        QCoro::Task<void> request = moderation->api().unblock(userId);
        co_await std::move(request);
    } catch (...) {
        succeeded = false;
    }
    // The server's list changed whether or not this screen is still shown.
    if (succeeded && moderation) moderation->invalidateBlockedUsers();
    // The message goes through this object, so the check has to come before it, but after the
    // refresh, which needs only the local pointer.
    if (screen.gone()) co_return;
    showMessage(succeeded ? QStringLiteral("Пользователь разблокирован")
                          : QStringLiteral("Не удалось разблокировать"));
}

}  // namespace veltro
