/*
 * Shares one blocked list among the screens that hold it and keeps it current. The list is
 * referenced weakly here, so its holders decide how long it lives, and a fetch is started when it
 * is created, invalidated or the current user changes. Each fetch carries a number from
 * m_generation, and its answer is written only if that number is still the newest.
 */
#include "features/moderation/moderation_providers.h"

#include "core/async/async_fill.h"
#include "core/async/owner_guard.h"
#include "core/async/start_detached.h"
#include "features/chats/providers/chats_providers.h"

namespace veltro {

ModerationProviders::ModerationProviders(ChatsProviders& chats)
    : QObject(&chats), m_api(chats.apiClient()) {
    // Another user's list is fetched for whoever holds it now.
    connect(&chats, &ChatsProviders::currentUserIdChanged, this,
            &ModerationProviders::invalidateBlockedUsers);
}

ModerationProviders& ModerationProviders::of(ChatsProviders& chats) {
    // The direct child itself is the record that a holder exists, so no separate registry is
    // needed.
    if (auto* existing =
            chats.findChild<ModerationProviders*>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new ModerationProviders(chats);
}

ModerationProviders* ModerationProviders::forObject(const QObject* context) {
    ChatsProviders* chats = ChatsProviders::forObject(context);
    return chats ? &of(*chats) : nullptr;
}

std::shared_ptr<BlockedUsersValue> ModerationProviders::blockedUsers() {
    if (auto held = m_blocked.lock()) return held;
    // Deleted through the event loop, so the last holder may let go even while the value is
    // emitting a signal.
    std::shared_ptr<BlockedUsersValue> value(new BlockedUsersValue(),
                                             [](BlockedUsersValue* v) { v->deleteLater(); });
    m_blocked = value;
    fetch(value);
    return value;
}

void ModerationProviders::invalidateBlockedUsers() {
    if (auto held = m_blocked.lock()) fetch(held);
}

void ModerationProviders::fetch(const std::shared_ptr<BlockedUsersValue>& value) {
    // With fetches 1 and 2 both under way, m_generation is 2, so the answer to 1 is dropped even
    // if it arrives last.
    startDetached(fetchInto(value, ++m_generation));
}

QCoro::Task<void> ModerationProviders::fetchInto(std::weak_ptr<BlockedUsersValue> value,
                                                 int generation) {
    const OwnerGuard self(this);
    std::exception_ptr failure;
    QList<BlockedUser> users;
    try {
        QCoro::Task<QList<BlockedUser>> request = m_api.listBlocks();
        users = co_await std::move(request);
    } catch (...) {
        // Kept for later, so that a failure passes the same staleness checks as a result.
        failure = std::current_exception();
    }
    // gone() must be tested first, because m_generation belongs to this object and cannot be read
    // once it is destroyed.
    if (self.gone() || generation != m_generation) co_return;
    auto target = value.lock();
    if (!target) co_return;
    if (failure) {
        target->setError(failure, asyncErrorText(failure));
    } else {
        target->setValue(users);
    }
}

}  // namespace veltro
