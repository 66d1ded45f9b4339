#pragma once

#include "core/async/async_value.h"
#include "features/moderation/moderation_api.h"

#include <QObject>

#include <memory>

namespace veltro {

class ChatsProviders;

using BlockedUsersValue = AsyncValue<QList<BlockedUser>>;

// The moderation API of one set of chat providers (so of the session their engine shows) and
// the signed-in user's blocked list over it. It lives as a child of those providers and is
// made on first use.
class ModerationProviders : public QObject {
    Q_OBJECT
public:
    explicit ModerationProviders(ChatsProviders& chats);

    // The holder of `chats`, made on first use.
    static ModerationProviders& of(ChatsProviders& chats);
    // The holder of the chat providers of `context`'s engine; null when there are none.
    static ModerationProviders* forObject(const QObject* context);

    ModerationApi& api() { return m_api; }

    // The blocked list, shared by everyone who holds it and fetched when first held; released
    // after the last holder lets go, so the next one fetches it again.
    std::shared_ptr<BlockedUsersValue> blockedUsers();
    // Fetches the held list again. It keeps what it shows until the answer arrives; only the
    // newest fetch's answer is written.
    void invalidateBlockedUsers();

private:
    void fetch(const std::shared_ptr<BlockedUsersValue>& value);
    QCoro::Task<void> fetchInto(std::weak_ptr<BlockedUsersValue> value, int generation);

    ModerationApi m_api;
    std::weak_ptr<BlockedUsersValue> m_blocked;
    int m_generation = 0;
};

}  // namespace veltro
