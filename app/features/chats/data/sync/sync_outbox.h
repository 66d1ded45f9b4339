#pragma once

#include "features/chats/data/album_item.h"
#include "features/chats/data/local/local_store.h"
#include "features/chats/data/local/outbox_item.h"
#include "features/chats/data/message.h"
#include "features/media/picked_media.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace veltro {

class OutboxSender;
class SyncContext;
class SyncLocations;
class SyncSender;

// What the user sends through the outbox: each message is stored pending with its queued item
// in one write, shown in its chat, and handed to the chat's sending loop when connected; a
// failed one can be retried or dropped.
class SyncOutbox {
public:
    SyncOutbox(SyncContext& context, SyncSender& sender, OutboxSender& outboxSender,
               SyncLocations& locations);

    QCoro::Task<> sendText(QString chatId, QString text, std::optional<qint64> replyToSeq);
    QCoro::Task<> sendMedia(QString chatId, PickedMedia media, std::optional<QString> caption,
                            std::optional<qint64> replyToSeq, std::optional<QString> attachmentId,
                            std::optional<QString> mediaGroupId);
    QCoro::Task<> sendFile(QString chatId, PickedMedia media, std::optional<QString> caption,
                           std::optional<qint64> replyToSeq);
    QCoro::Task<> sendAlbum(QString chatId, QList<AlbumItem> items, std::optional<QString> caption,
                            std::optional<qint64> replyToSeq);
    QCoro::Task<> sendVoice(QString chatId, QString path, qint64 durationMs, qint64 sizeBytes,
                            std::optional<qint64> replyToSeq);
    QCoro::Task<> sendVideoNote(QString chatId, PickedMedia media,
                                std::optional<qint64> replyToSeq);
    QCoro::Task<> forwardMessage(Message message, QString targetChatId);
    QCoro::Task<> retryMessage(Message message);
    QCoro::Task<> deleteLocalMessage(Message message);

private:
    // The item of a pending message with what every kind carries, of the message's kind.
    static OutboxItem itemFor(const Message& message, const QString& content);
    // A photo or video message and its item, its local paths stored under the pending key (and
    // under the attachment id when it has one).
    QCoro::Task<QueuedMessage> visualMessage(Message message, PickedMedia media,
                                             std::optional<QString> attachmentId,
                                             std::optional<QString> mediaGroupId);
    QCoro::Task<> queueAndSend(Message message, OutboxItem item,
                               std::optional<double> firstProgress = {});
    // The outbox item a queued send of the message had, or none when it cannot be rebuilt.
    QCoro::Task<std::optional<OutboxItem>> rebuiltOutboxItem(Message message);

    SyncContext& m_ctx;
    SyncSender& m_sender;
    OutboxSender& m_outboxSender;
    SyncLocations& m_locations;
};

}  // namespace veltro
