#pragma once

#include "core/data/user.h"
#include "features/chats/data/channel_search_item.h"
#include "features/chats/data/chat.h"
#include "features/chats/data/message.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>

namespace veltro {

class ApiClient;

// The REST endpoints of chats, messages, users, channels and polls. Holds no state of its own:
// every request goes through the one ApiClient, and every failure, a reply of the wrong shape
// included, reaches the caller as ApiException.
class ChatsApi {
public:
    static constexpr int pageSize = 100;
    static constexpr int defaultBeforeLimit = 50;

    explicit ChatsApi(std::shared_ptr<ApiClient> client);

    QCoro::Task<QList<Chat>> getChats();
    QCoro::Task<Chat> createDialog(QString userId);
    QCoro::Task<Chat> createGroup(QList<QString> memberIds, QString title);
    // "username" is sent only when given and not empty.
    QCoro::Task<Chat> createChannel(QString title, std::optional<QString> username = std::nullopt);
    QCoro::Task<Chat> createSavedMessages();

    // Messages with a seq above afterSeq, ascending; at most pageSize.
    QCoro::Task<QList<Message>> messagesAfter(QString chatId, qint64 afterSeq);
    QCoro::Task<QList<Message>> messagesBefore(QString chatId, qint64 beforeSeq,
                                               int limit = defaultBeforeLimit);
    // Messages changed after a time in milliseconds on the server's clock; at most pageSize.
    QCoro::Task<QList<Message>> messagesUpdatedAfter(QString chatId, qint64 updatedAfterMs);
    // Seq -> number of readers, for the seqs in fromSeq..toSeq the server knows of.
    QCoro::Task<QMap<qint64, qint64>> readCounts(QString chatId, qint64 fromSeq, qint64 toSeq);
    QCoro::Task<QList<Message>> searchMessages(QString chatId, QString query);

    QCoro::Task<QList<User>> searchUsers(QString query);
    QCoro::Task<User> getUser(QString userId);

    QCoro::Task<QList<ChannelSearchItem>> searchChannels(QString query);
    QCoro::Task<Chat> getChannelByUsername(QString username);
    QCoro::Task<Chat> subscribeChannel(QString chatId);
    QCoro::Task<void> unsubscribeChannel(QString chatId);
    QCoro::Task<void> deleteChannel(QString chatId);

    // Sends only the flags that are given, in the order pinned, muted, archived.
    QCoro::Task<void> setChatState(QString chatId, std::optional<bool> pinned = std::nullopt,
                                   std::optional<bool> muted = std::nullopt,
                                   std::optional<bool> archived = std::nullopt);
    // No key removes the avatar.
    QCoro::Task<Chat> setChatAvatar(QString chatId, std::optional<QString> avatarKey);
    QCoro::Task<void> renameGroup(QString chatId, QString title);
    QCoro::Task<void> addMember(QString chatId, QString userId);
    // With the current user's own id this leaves the group.
    QCoro::Task<void> removeMember(QString chatId, QString userId);
    QCoro::Task<void> closePoll(QString pollId);

private:
    std::shared_ptr<ApiClient> m_client;
};

}  // namespace veltro
