#pragma once

#include "features/moderation/data/blocked_user.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class QObject;

namespace veltro {

class ApiClient;

// Blocking, unblocking and reporting over the one REST client. Holds no state of its own; every
// failure, a reply of the wrong shape included, reaches the caller as ApiException.
class ModerationApi {
public:
    explicit ModerationApi(std::shared_ptr<ApiClient> client);

    // The API of the session that `context`'s engine shows (its chat providers' REST client);
    // throws std::logic_error when the engine has no chat providers.
    static ModerationApi& forObject(const QObject* context);

    QCoro::Task<void> block(QString userId);
    QCoro::Task<void> unblock(QString userId);
    // In the server's order; no body is an empty list.
    QCoro::Task<QList<BlockedUser>> listBlocks();
    // The comment is sent trimmed and only when something is left; an id is sent only when given
    // and not empty.
    QCoro::Task<void> report(QString targetType, QString reasonCode, std::optional<QString> comment,
                             std::optional<QString> targetUserId,
                             std::optional<QString> targetChatId,
                             std::optional<QString> targetMessageId);

private:
    std::shared_ptr<ApiClient> m_client;
};

}  // namespace veltro
