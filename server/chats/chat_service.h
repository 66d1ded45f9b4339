// Chats and messages: membership checks, the per-viewer JSON views and the stored changes that
// the REST routes and the WebSocket handlers share. Every change publishes its event.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace veltro::server {

struct ServerContext;
class Statement;

struct StoredMessage {
    qint64 id = 0;
    qint64 chatId = 0;
    qint64 seq = 0;
    qint64 senderId = 0;
    QString kind;
    QJsonObject content;
    QString clientMsgId;
    qint64 createdAt = 0;
    std::optional<qint64> editedAt;
    std::optional<qint64> deletedAt;
    qint64 updatedAt = 0;
};

class ChatService {
public:
    explicit ChatService(ServerContext& ctx) : ctx_(ctx) {}

    // The caller's role in the chat, nullopt when not a member.
    std::optional<QString> roleOf(qint64 chatId, qint64 userId);
    QString chatType(qint64 chatId);  // 404 when there is no such chat
    // 404 unless the user is a member (a chat one is not in does not exist for them).
    QString requireMember(qint64 chatId, qint64 userId);
    void requireAdmin(qint64 chatId, qint64 userId);
    // 403 in a channel for everyone but its administrators.
    void requireCanPost(qint64 chatId, qint64 userId);
    QList<qint64> memberIds(qint64 chatId);

    QJsonObject chatJson(qint64 chatId, qint64 viewerId);
    QJsonObject messageJson(const StoredMessage& message, qint64 viewerId);
    std::optional<StoredMessage> message(qint64 chatId, qint64 seq);
    StoredMessage requireMessage(qint64 chatId, qint64 seq);  // 404 when absent
    QList<StoredMessage> messages(const char* sqlTail, std::initializer_list<QVariant> values);

    // Stores a message with the next seq (inside the caller's transaction, if any).
    StoredMessage insertMessage(qint64 chatId, qint64 senderId, const QString& kind,
                                const QJsonObject& content, const QString& clientMsgId = {});
    void publishMessage(const StoredMessage& message);
    // Stores and publishes a "system" message of a group.
    void systemMessage(qint64 chatId, qint64 actorId, const QString& event,
                       const QJsonObject& extra = {});
    void touchMessage(qint64 messageId);  // bumps updatedAt
    void publishToMembers(qint64 chatId, const QString& type, const QJsonObject& payload);

    QJsonArray reactionSummary(qint64 messageId, qint64 viewerId, bool withMine);
    QJsonObject pollUpdate(qint64 pollId);
    qint64 dialogPeer(qint64 chatId, qint64 userId);  // 0 when none

private:
    StoredMessage read(const Statement& st);
    QJsonObject userWithRole(qint64 userId, const QString& role, qint64 viewerId);

    ServerContext& ctx_;
};

QString plainTextOf(const QString& kind, const QJsonObject& content);

}  // namespace veltro::server
