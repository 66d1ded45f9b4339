#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace veltro {

class ApiClient;

// One entry of the blocked list.
struct BlockedUser {
    QString id;
    QString username;
    QString name;
    std::optional<QString> avatarKey;
};

// Blocking, unblocking and reporting. Every failure reaches the caller as ApiException.
class ModerationApi {
public:
    explicit ModerationApi(std::shared_ptr<ApiClient> client);

    // The API over the REST client of the session that `context`'s engine shows.
    static ModerationApi& forObject(const QObject* context);

    QCoro::Task<void> block(QString userId);
    QCoro::Task<void> unblock(QString userId);
    QCoro::Task<QList<BlockedUser>> listBlocks();
    QCoro::Task<void> report(QString targetType, QString reasonCode, std::optional<QString> comment,
                             std::optional<QString> targetUserId, std::optional<QString> targetChatId,
                             std::optional<QString> targetMessageId);

private:
    std::shared_ptr<ApiClient> m_client;
};

}  // namespace veltro
