/*
 * Builds the two records behind an outgoing message, the Message a chat shows and the OutboxItem
 * the sending loop reads, joined by clientMsgId. Most kinds end in queueAndSend; an album writes
 * its whole list at once and then shows its messages one by one. Being offline only leaves items
 * waiting in the store, because sending is left to the loop that kickSender starts. The order is
 * fixed: file paths where they are stored, then message and item, then display, then the kick.
 * Retrying reuses the queued item, rebuilds a lost one from the message, or falls back to
 * SyncLocations.
 */
#include "features/chats/data/sync/sync_outbox.h"

#include "core/data/message_kind.h"
#include "features/chats/data/local/local_store.h"
#include "features/chats/data/sync/sync_context.h"
#include "features/chats/data/sync/sync_locations.h"
#include "features/chats/data/sync/sync_outbox_sender.h"
#include "features/chats/data/sync/sync_sender.h"

#include <QUuid>

#include <algorithm>

namespace veltro {

SyncOutbox::SyncOutbox(SyncContext& context, SyncSender& sender, OutboxSender& outboxSender,
                       SyncLocations& locations)
    : m_ctx(context), m_sender(sender), m_outboxSender(outboxSender), m_locations(locations) {}

// Dereferences clientMsgId unchecked, so the message must have one: new messages come from
// pendingMessage, and retryMessage tests for it first. The content is passed apart from the
// message because a voice or video note queues an empty one. createdAt is copied, so a time
// shifted by sendAlbum also decides the item's place in the queue.
OutboxItem SyncOutbox::itemFor(const Message& message, const QString& content) {
    OutboxItem item;
    item.clientMsgId = *message.clientMsgId;
    item.chatId = message.chatId;
    item.content = content;
    item.replyToSeq = message.replyToSeq;
    item.createdAt = message.createdAt;
    item.kind = message_kind::wire(message.kind);
    item.forwardedFrom = message.forwardedFrom;
    return item;
}

// The store write comes before the kick because the sending loop finds its work by reading the
// store, not through its arguments.
QCoro::Task<> SyncOutbox::queueAndSend(Message message, OutboxItem item,
                                       std::optional<double> firstProgress) {
    // Both ids are copied now, since message and item are moved away before the ids are last used.
    const QString chatId = message.chatId;
    const QString clientMsgId = item.clientMsgId;
    co_await m_ctx.store.queueMessage(message, std::move(item));
    co_await m_sender.showInChat(chatId, std::move(message));
    // Absent for texts and forwards, which upload nothing; 0.0 announces an upload still to come
    // and 1.0 a file that already has its attachment id.
    if (firstProgress) m_ctx.publishUploadProgress(clientMsgId, *firstProgress);
    // Without a connection the item just stays stored, and flushOutbox later kicks each chat that
    // has pending items.
    if (m_ctx.connected()) m_outboxSender.kickSender(chatId);
}

// The same text becomes the message's text and the item's content, which is the part the sender
// transmits.
QCoro::Task<> SyncOutbox::sendText(QString chatId, QString text, std::optional<qint64> replyToSeq) {
    const Message m = m_sender.pendingMessage(chatId, MessageKind::text, text, replyToSeq);
    const OutboxItem item = itemFor(m, text);
    co_await queueAndSend(m, item);
}

// Builds the pair and stores the paths but queues nothing: the caller must do that, which lets
// sendAlbum gather several pairs for a single write.
QCoro::Task<QueuedMessage> SyncOutbox::visualMessage(Message m, PickedMedia media,
                                                     std::optional<QString> attachmentId,
                                                     std::optional<QString> mediaGroupId) {
    // An empty text becomes no caption at all, so the media never holds an empty caption string.
    const std::optional<QString> caption =
        m.text.isEmpty() ? std::nullopt : std::optional<QString>(m.text);
    MessageMedia mm;
    mm.attachmentId = attachmentId;
    mm.caption = caption;
    mm.mime = media.mime;
    mm.width = media.width;
    mm.height = media.height;
    mm.size = media.size;
    mm.durationMs = media.durationMs;
    mm.mediaGroupId = mediaGroupId;
    m.media = mm;
    // The paths go first: the bubble of the pending message finds its file from the start.
    const MediaLocalPaths paths{media.localPath, media.thumbPath};
    co_await m_ctx.store.putMediaLocal(MediaLocalPaths::pendingKey(*m.clientMsgId), paths);
    // With an id already known, the sender skips its upload step, which is where paths are
    // otherwise filed under the attachment id, so it has to happen here.
    if (attachmentId && !attachmentId->isEmpty()) {
        co_await m_ctx.store.putMediaLocal(*attachmentId, paths);
    }
    OutboxItem item = itemFor(m, m.text);
    item.localPath = media.localPath;
    item.thumbPath = media.thumbPath;
    item.mime = media.mime;
    item.width = media.width;
    item.height = media.height;
    item.size = media.size;
    item.durationMs = media.durationMs;
    item.thumbSize = media.thumbSize;
    item.attachmentId = attachmentId;
    item.mediaGroupId = mediaGroupId;
    co_return QueuedMessage{std::move(m), std::move(item)};
}

// A file uploaded beforehand comes with its attachmentId and is then only sent, not uploaded
// again. Any kind other than video is treated as a photo.
QCoro::Task<> SyncOutbox::sendMedia(QString chatId, PickedMedia media,
                                    std::optional<QString> caption,
                                    std::optional<qint64> replyToSeq,
                                    std::optional<QString> attachmentId,
                                    std::optional<QString> mediaGroupId) {
    const bool video = message_kind::fromWire(media.kind) == MessageKind::video;
    const Message m =
        m_sender.pendingMessage(chatId, video ? MessageKind::video : MessageKind::photo,
                                caption.value_or(QString()), replyToSeq);
    QueuedMessage queued =
        co_await visualMessage(m, std::move(media), attachmentId, std::move(mediaGroupId));
    co_await queueAndSend(std::move(queued.message), std::move(queued.item),
                          attachmentId ? 1.0 : 0.0);
}

// The caption and the reply belong to the first message only; the others get an empty text and no
// reply. An empty list sends nothing.
QCoro::Task<> SyncOutbox::sendAlbum(QString chatId, QList<AlbumItem> items,
                                    std::optional<QString> caption,
                                    std::optional<qint64> replyToSeq) {
    if (items.isEmpty()) co_return;
    // Two or more items share one fresh UUID as their group; a single item gets none and goes out
    // as an ordinary photo or video.
    const std::optional<QString> groupId =
        items.size() >= 2
            ? std::optional<QString>(QUuid::createUuid().toString(QUuid::WithoutBraces))
            : std::nullopt;
    QList<QueuedMessage> album;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const bool first = i == 0;
        const bool video = message_kind::fromWire(items[i].media.kind) == MessageKind::video;
        Message m = m_sender.pendingMessage(chatId, video ? MessageKind::video : MessageKind::photo,
                                            first ? caption.value_or(QString()) : QString(),
                                            first ? replyToSeq : std::nullopt);
        // One millisecond apart: the outbox sends by creation time, so the album keeps its order.
        if (!album.isEmpty()) {
            const DateTime previous = album.constLast().message.createdAt;
            // With the previous message at 5,000,000 microseconds and this one created at
            // 5,000,200, the maximum picks 5,001,000. A message already more than a millisecond
            // later keeps its own time.
            m.createdAt = std::max(m.createdAt, DateTime::fromMicros(previous.micros() + 1000));
            // The seq is the negated creation time, here -5,001,000, so it must follow the shifted
            // time. Being negative, it also fails the seq >= 1 tests that mark a message as
            // confirmed.
            m.seq = -m.createdAt.micros();
        }
        QueuedMessage queued =
            co_await visualMessage(m, items[i].media, items[i].attachmentId, groupId);
        album.append(std::move(queued));
    }
    // Every message with its item in one write before any upload starts: a program that ends
    // mid-send keeps the whole album queued, and the next start sends it.
    co_await m_ctx.store.queueMessages(album);
    // Display starts only after the write above has finished, so no album message is shown without
    // its queued item.
    for (const QueuedMessage& queued : album) {
        co_await m_sender.showInChat(chatId, queued.message);
        m_ctx.publishUploadProgress(queued.item.clientMsgId, queued.item.attachmentId ? 1.0 : 0.0);
    }
    // One kick covers the album, since the loop goes through all pending items of the chat.
    if (m_ctx.connected()) m_outboxSender.kickSender(chatId);
}

// The name is kept on the message as well as on the item: the sender puts the item's name in the
// content, and rebuiltOutboxItem takes it back from the message.
QCoro::Task<> SyncOutbox::sendFile(QString chatId, PickedMedia media,
                                   std::optional<QString> caption,
                                   std::optional<qint64> replyToSeq) {
    Message m =
        m_sender.pendingMessage(chatId, MessageKind::file, caption.value_or(QString()), replyToSeq);
    MessageMedia mm;
    mm.caption = caption;
    mm.mime = media.mime;
    mm.size = media.size;
    mm.name = media.name;
    m.media = mm;
    OutboxItem item = itemFor(m, caption.value_or(QString()));
    item.localPath = media.localPath;
    item.mime = media.mime;
    item.size = media.size;
    item.name = media.name;
    co_await queueAndSend(m, item, 0.0);
}

// A voice message has no caption, so both its text and the item's content are empty; the duration
// travels in the content instead.
QCoro::Task<> SyncOutbox::sendVoice(QString chatId, QString path, qint64 durationMs,
                                    qint64 sizeBytes, std::optional<qint64> replyToSeq) {
    Message m = m_sender.pendingMessage(chatId, MessageKind::voice, QString(), replyToSeq);
    MessageMedia mm;
    mm.mime = QStringLiteral("audio/mp4");
    mm.size = sizeBytes;
    mm.durationMs = durationMs;
    m.media = mm;
    OutboxItem item = itemFor(m, QString());
    item.localPath = path;
    item.mime = mm.mime;
    item.size = sizeBytes;
    item.durationMs = durationMs;
    co_await queueAndSend(m, item, 0.0);
}

QCoro::Task<> SyncOutbox::sendVideoNote(QString chatId, PickedMedia media,
                                        std::optional<qint64> replyToSeq) {
    Message m = m_sender.pendingMessage(chatId, MessageKind::videoNote, QString(), replyToSeq);
    MessageMedia mm;
    mm.mime = media.mime;
    mm.size = media.size;
    mm.durationMs = media.durationMs;
    m.media = mm;
    const MediaLocalPaths paths{media.localPath, media.thumbPath};
    // The poster is stored here and not on the item, which gets no thumbPath. The sender's upload
    // step reads it back through this key.
    co_await m_ctx.store.putMediaLocal(MediaLocalPaths::pendingKey(*m.clientMsgId), paths);
    OutboxItem item = itemFor(m, QString());
    item.localPath = media.localPath;
    item.mime = media.mime;
    item.size = media.size;
    item.durationMs = media.durationMs;
    co_await queueAndSend(m, item, 0.0);
}

// Forwards by reference or as text, never by uploading a file again, and without a reply. A
// forwarded photo or video also leaves its album, as mediaGroupId is not copied.
QCoro::Task<> SyncOutbox::forwardMessage(Message message, QString targetChatId) {
    ForwardInfo origin;
    // Forwarding a forward keeps the first origin: if B forwards A's message and C forwards that,
    // the origin still names A.
    if (message.forwardedFrom) {
        origin = *message.forwardedFrom;
    } else {
        origin.chatId = message.chatId;
        origin.senderId = message.senderId;
        const std::optional<Chat> source = co_await m_ctx.store.getChat(message.chatId);
        const QString name = source ? source->memberName(message.senderId) : QString();
        // When the source chat is not in the store or gives no name for the sender, the sender id
        // stands in, so the origin does not go out with an empty name because of it.
        origin.senderName = !name.isEmpty() && name != message.senderId ? name : message.senderId;
        // A message not yet confirmed has a negative local seq, which would mean nothing as a
        // position in the source chat, so it is left out.
        if (message.seq >= 1) origin.origSeq = message.seq;
    }
    const bool visual = message.kind == MessageKind::photo || message.kind == MessageKind::video;
    if (visual) {
        if (!message.media || !message.media->attachmentId ||
            message.media->attachmentId->isEmpty()) {
            co_return;  // still uploading: nothing to point at yet
        }
        const MessageMedia& src = *message.media;
        Message m = m_sender.pendingMessage(targetChatId, message.kind,
                                            src.caption.value_or(QString()), std::nullopt);
        MessageMedia mm;
        mm.attachmentId = src.attachmentId;
        mm.caption = src.caption;
        mm.mime = src.mime;
        mm.width = src.width;
        mm.height = src.height;
        mm.size = src.size;
        mm.durationMs = src.durationMs;
        mm.thumbAttachmentId = src.thumbAttachmentId;
        m.media = mm;
        m.forwardedFrom = origin;
        OutboxItem item = itemFor(m, src.caption.value_or(QString()));
        // Having the attachment id on the item makes sendOutboxItem skip the upload, which is why
        // no local path is needed.
        item.attachmentId = src.attachmentId;
        co_await queueAndSend(m, item);
        co_return;
    }
    // Every other kind travels as its text with the origin (the caption of a file, the
    // question of a poll).
    Message m =
        m_sender.pendingMessage(targetChatId, MessageKind::text, message.text, std::nullopt);
    m.forwardedFrom = origin;
    const OutboxItem item = itemFor(m, message.text);
    co_await queueAndSend(m, item);
}

// Only a failed message with a clientMsgId can be retried; a second call made with a message that
// is already pending does nothing.
QCoro::Task<> SyncOutbox::retryMessage(Message message) {
    if (!message.clientMsgId || message.status != MessageStatus::failed) co_return;
    const QString id = *message.clientMsgId;
    const Message again = message.copyWith({.status = MessageStatus::pending});
    co_await m_ctx.store.upsertMessage(again);
    // The item has its own status beside the message's, and both must return to pending before the
    // queue is read below.
    co_await m_ctx.store.setOutboxStatus(id, QStringLiteral("pending"));
    // Offline the retry ends here with both records pending, and an item still in the queue goes
    // out when its chat is next kicked.
    if (!m_ctx.connected() || m_ctx.disposed()) co_return;
    const QList<OutboxItem> items = co_await m_ctx.store.pendingOutbox();
    bool queued = std::any_of(items.begin(), items.end(),
                              [&](const OutboxItem& i) { return i.clientMsgId == id; });
    // Locations are left out because they are sent over the live connection and have no item to
    // rebuild.
    if (!queued && message.kind != MessageKind::location) {
        // Its item was lost with the process that wrote the message: queue it anew.
        if (const std::optional<OutboxItem> item = co_await rebuiltOutboxItem(message)) {
            // The session may have ended during the wait above, and an ended one must not add to
            // the queue.
            if (m_ctx.disposed()) co_return;
            co_await m_ctx.store.enqueueOutbox(*item);
            queued = true;
        }
    }
    if (queued) {
        // The loop takes over from here; going on to resendInline as well would send the message a
        // second time.
        m_outboxSender.kickSender(message.chatId);
        co_return;
    }
    try {
        co_await m_locations.resendInline(message);
    } catch (...) {
        // A location that is still pending can be retried once it shows as failed.
    }
}

// Keeps the original clientMsgId and createdAt through itemFor, so the rebuilt item matches its
// message and takes its old place in the order.
QCoro::Task<std::optional<OutboxItem>> SyncOutbox::rebuiltOutboxItem(Message message) {
    OutboxItem item = itemFor(message, message.text);
    if (message.kind == MessageKind::text) co_return item;
    if (!item.isMedia() || !message.media) co_return std::nullopt;  // polls, calls, system
    const MessageMedia& media = *message.media;
    // Voice items are queued with empty content, so the rebuilt one is made the same.
    if (message.kind == MessageKind::voice) item.content.clear();
    item.mime = media.mime;
    item.width = media.width;
    item.height = media.height;
    item.size = media.size;
    item.durationMs = media.durationMs;
    item.name = media.name;
    item.mediaGroupId = media.mediaGroupId;
    item.attachmentId = media.attachmentId;
    // If the upload had finished before the item was lost, the message already carries the id and
    // the local file is no longer needed.
    if (item.attachmentId && !item.attachmentId->isEmpty()) co_return item;
    // Not uploaded yet: the file is known only where the message recorded it.
    const std::optional<MediaLocalPaths> paths =
        co_await m_ctx.store.getMediaLocal(MediaLocalPaths::pendingKey(item.clientMsgId));
    if (!paths || !paths->localPath) co_return std::nullopt;
    item.localPath = paths->localPath;
    // A video note's poster stays under the pending key alone, as sendVideoNote leaves it.
    if (message.kind != MessageKind::videoNote) item.thumbPath = paths->thumbPath;
    co_return item;
}

// A confirmed message, with seq 1 or higher, is left alone. The item is removed before the
// message, so if the second step does not happen, the queue holds nothing that would still be
// sent.
QCoro::Task<> SyncOutbox::deleteLocalMessage(Message message) {
    if (!message.clientMsgId || message.seq >= 1) co_return;
    co_await m_ctx.store.removeOutbox(*message.clientMsgId);
    co_await m_ctx.store.removePendingMessage(*message.clientMsgId);
}

}  // namespace veltro
