#pragma once

#include "features/chats/ui/search/chats_state_base.h"
#include "features/moderation/moderation_providers.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QVariantList>

#include <memory>

namespace veltro {

// The blocked users screen: follows the blocked list and unblocks from its rows. The list on
// screen stays while a reload runs; an unblock is not guarded, two taps send two requests.
class BlockedUsersState : public ChatsStateBase {
    Q_OBJECT
    QML_ELEMENT
    // "loading" (first load), "failed", "empty" or "list".
    Q_PROPERTY(QString status READ status NOTIFY changed)
    // Each entry: id, username, name, displayName, avatarKey; in the server's order.
    Q_PROPERTY(QVariantList users READ users NOTIFY changed)
public:
    explicit BlockedUsersState(ScreenServices* services = nullptr, ChatsProviders* chats = nullptr,
                               QObject* parent = nullptr);

    QString status() const;
    QVariantList users() const;

    // A new request for the list.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void unblock(const QString& userId);

signals:
    void changed();

private:
    void attach() override;
    QCoro::Task<void> runUnblock(QString userId);

    ModerationProviders* m_moderation = nullptr;
    std::shared_ptr<BlockedUsersValue> m_blocked;
};

}  // namespace veltro
