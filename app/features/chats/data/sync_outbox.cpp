// The outbox: pending messages, their queued items and the one sending loop per chat.
#include "features/chats/data/sync_service.h"

#include "core/api/api_exception.h"
#include "core/api/one_shot.h"
#include "core/async/start_detached.h"
#include "core/async/uncaught_error.h"
#include "core/ws/ws_client.h"
#include "features/chats/data/sync_log.h"
#include "features/media/upload_service.h"

#include <QCoroSignal>
#include <QFileInfo>

namespace veltro {

namespace {

// Upload failures that no later attempt can mend: the item is marked failed instead of
// blocking every message queued behind it.
bool isPermanentUploadFailure(std::exception_ptr error) {
    // An exception_ptr hides its type, so it is thrown again to be sorted by the handlers below.
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& e) {
        // Just the code "network" counts as passing; with any other API error the same upload
        // would fail again.
        return e.code() != QLatin1String("network");
    } catch (...) {
        return true;  // a missing or unreadable file, a missing upload service
    }
}

Json forwardContent(const std::optional<ForwardInfo>& origin) {
    // Without an origin this is a JSON null. sendOutboxItem checks first, so a message that is not
    // forwarded carries no origin at all rather than a null one.
    return origin ? origin->toContent() : Json();
}

}  // namespace

// Builds the local copy that is shown before the server knows the message. It stores nothing; the
// caller does that, after filling in media, location or origin.
Message SyncService::pendingMessage(const QString& chatId, MessageKind kind, const QString& text,
                                    std::optional<qint64> replyToSeq) const {
    Message m;
    const DateTime now = DateTime::now();
    m.chatId = chatId;
    // This id ties together the stored message, its outbox item, the upload progress and the
    // server's acknowledgement, so callers copy it into the item instead of making a new one.
    m.clientMsgId = WsClient::newId();
    m.createdAt = now;
    // A negative seq means "not confirmed": server numbers start at 1, and markSendFailed,
    // applyAck and deleteLocalMessage go by that limit. A message written at 1000000 microseconds
    // gets -1000000, and a later one a still lower number.
    m.seq = -now.micros();
    m.senderId = m_me;
    m.status = MessageStatus::pending;
    m.kind = kind;
    m.text = text;
    m.replyToSeq = replyToSeq;
    return m;
}

QCoro::Task<> SyncService::bumpChatPreview(QString chatId, Message message) {
    // Nothing may be written once the service is disposed.
    if (m_disposed) co_return;
    const LastMessagePreview preview{message.seq, message.senderId, message.kind, message.text,
                                     message.createdAt};
    // The user's own messages do not count as unread.
    const qint64 unreadStep = message.senderId != m_me ? 1 : 0;
    const ChatChange bump = [preview, unreadStep](const Chat& chat) {
        // A pending message has a negative seq and so cannot lower the chat's number: 42 against
        // -1000000 stays 42, while a received 43 raises it. The unread count is worked out from
        // the chat as stored at the moment of the change, so no step is lost between a read and a
        // write.
        return std::optional<Chat::Changes>({.lastSeq = std::max(chat.lastSeq, preview.seq),
                                             .unreadCount = chat.unreadCount + unreadStep,
                                             .lastMessage = preview});
    };
    co_await m_store.updateChat(chatId, bump);
}

QCoro::Task<> SyncService::queueAndSend(Message message, OutboxItem item,
                                        std::optional<double> firstProgress) {
    // Both ids are copied first, because message and item are moved from below and their fields
    // cannot be relied on afterwards.
    const QString chatId = message.chatId;
    const QString clientMsgId = item.clientMsgId;
    // Message and item are handed to the store in one call, before the preview, the progress
    // signal and the sender that build on them.
    co_await m_store.queueMessage(message, std::move(item));
    co_await bumpChatPreview(chatId, std::move(message));
    if (firstProgress && !m_disposed) emit uploadProgress(clientMsgId, *firstProgress);
    // Offline, the item simply stays queued until flushOutbox or a later kick picks it up.
    if (connected()) kickSender(chatId);
}

QCoro::Task<> SyncService::sendText(QString chatId, QString text, std::optional<qint64> replyToSeq) {
    Message m = pendingMessage(chatId, MessageKind::text, text, replyToSeq);
    // The item repeats what sending needs, because sendOutboxItem works from the item alone and
    // does not read the message for its content.
    OutboxItem item;
    item.clientMsgId = *m.clientMsgId;
    item.chatId = chatId;
    item.content = text;
    item.replyToSeq = replyToSeq;
    item.createdAt = m.createdAt;
    item.kind = QStringLiteral("text");
    co_await queueAndSend(m, item);
}

QCoro::Task<> SyncService::sendMedia(QString chatId, PickedMedia media,
                                     std::optional<QString> caption,
                                     std::optional<qint64> replyToSeq,
                                     std::optional<QString> attachmentId,
                                     std::optional<QString> mediaGroupId) {
    // Anything that is not "video" is treated as a photo, for the message here and for the item's
    // kind below.
    const bool video = media.kind == QLatin1String("video");
    Message m = pendingMessage(chatId, video ? MessageKind::video : MessageKind::photo,
                               caption.value_or(QString()), replyToSeq);
    MessageMedia mm;
    // May be set already, when the file was uploaded earlier; sendOutboxItem then skips the
    // upload.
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
    co_await m_store.putMediaLocal(MediaLocalPaths::pendingKey(*m.clientMsgId), paths);
    // With an id already known, the file is also filed under it, as sendOutboxItem does after an
    // upload of its own. The pending key stays as the entry rebuiltOutboxItem looks for.
    if (attachmentId && !attachmentId->isEmpty()) co_await m_store.putMediaLocal(*attachmentId, paths);
    OutboxItem item;
    item.clientMsgId = *m.clientMsgId;
    item.chatId = chatId;
    item.content = caption.value_or(QString());
    item.replyToSeq = replyToSeq;
    item.createdAt = m.createdAt;
    item.kind = video ? QStringLiteral("video") : QStringLiteral("photo");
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
    // A known attachment has nothing left to upload and starts at full progress; otherwise the bar
    // starts at zero and the upload moves it on.
    co_await queueAndSend(m, item, attachmentId ? 1.0 : 0.0);
}

QCoro::Task<> SyncService::sendFile(QString chatId, PickedMedia media,
                                    std::optional<QString> caption,
                                    std::optional<qint64> replyToSeq) {
    Message m = pendingMessage(chatId, MessageKind::file, caption.value_or(QString()), replyToSeq);
    MessageMedia mm;
    mm.caption = caption;
    mm.mime = media.mime;
    mm.size = media.size;
    // The name goes into both copies: into the message for display, and into the item because it
    // is sent as part of the content.
    mm.name = media.name;
    m.media = mm;
    OutboxItem item;
    item.clientMsgId = *m.clientMsgId;
    item.chatId = chatId;
    item.content = caption.value_or(QString());
    item.replyToSeq = replyToSeq;
    item.createdAt = m.createdAt;
    item.kind = QStringLiteral("file");
    item.localPath = media.localPath;
    item.mime = media.mime;
    item.size = media.size;
    item.name = media.name;
    co_await queueAndSend(m, item, 0.0);
}

QCoro::Task<> SyncService::sendVoice(QString chatId, QString path, qint64 durationMs,
                                     qint64 sizeBytes, std::optional<qint64> replyToSeq) {
    Message m = pendingMessage(chatId, MessageKind::voice, QString(), replyToSeq);
    MessageMedia mm;
    // Voice messages have one fixed type; the caller passes just path, length and size.
    mm.mime = QStringLiteral("audio/mp4");
    mm.size = sizeBytes;
    mm.durationMs = durationMs;
    m.media = mm;
    OutboxItem item;
    item.clientMsgId = *m.clientMsgId;
    // The item's content stays empty, since a voice message is sent without a caption.
    item.chatId = chatId;
    item.replyToSeq = replyToSeq;
    item.createdAt = m.createdAt;
    item.kind = QStringLiteral("voice");
    item.localPath = path;
    item.mime = mm.mime;
    item.size = sizeBytes;
    item.durationMs = durationMs;
    co_await queueAndSend(m, item, 0.0);
}

QCoro::Task<> SyncService::sendVideoNote(QString chatId, PickedMedia media,
                                         std::optional<qint64> replyToSeq) {
    Message m = pendingMessage(chatId, MessageKind::videoNote, QString(), replyToSeq);
    MessageMedia mm;
    mm.mime = media.mime;
    mm.size = media.size;
    mm.durationMs = media.durationMs;
    m.media = mm;
    // Must be stored before queueing: the item below gets no thumbPath, so this entry is where the
    // poster is found after the upload.
    const MediaLocalPaths paths{media.localPath, media.thumbPath};
    co_await m_store.putMediaLocal(MediaLocalPaths::pendingKey(*m.clientMsgId), paths);
    OutboxItem item;
    item.clientMsgId = *m.clientMsgId;
    item.chatId = chatId;
    item.replyToSeq = replyToSeq;
    item.createdAt = m.createdAt;
    item.kind = QStringLiteral("video_note");
    item.localPath = media.localPath;
    item.mime = media.mime;
    item.size = media.size;
    item.durationMs = media.durationMs;
    co_await queueAndSend(m, item, 0.0);
}

QCoro::Task<> SyncService::forwardMessage(Message message, QString targetChatId) {
    ForwardInfo origin;
    if (message.forwardedFrom) {
        // A message that was itself forwarded keeps its first origin, so a chain of forwards names
        // the original sender and not the last person who passed it on.
        origin = *message.forwardedFrom;
    } else {
        origin.chatId = message.chatId;
        origin.senderId = message.senderId;
        const std::optional<Chat> source = co_await m_store.getChat(message.chatId);
        const QString name = source ? source->memberName(message.senderId) : QString();
        // Falls back to the sender's id when the source chat is not stored or has no proper name
        // for the member.
        origin.senderName = !name.isEmpty() && name != message.senderId ? name : message.senderId;
        // Only a confirmed message has a number the server knows; the negative seq of a pending
        // one is left out.
        if (message.seq >= 1) origin.origSeq = message.seq;
    }
    const bool visual = message.kind == MessageKind::photo || message.kind == MessageKind::video;
    if (visual) {
        if (!message.media || !message.media->attachmentId ||
            message.media->attachmentId->isEmpty()) {
            co_return;  // still uploading: nothing to point at yet
        }
        const MessageMedia& src = *message.media;
        Message m = pendingMessage(targetChatId, message.kind, src.caption.value_or(QString()),
                                   std::nullopt);
        MessageMedia mm;
        mm.attachmentId = src.attachmentId;
        mm.caption = src.caption;
        mm.mime = src.mime;
        mm.width = src.width;
        mm.height = src.height;
        mm.size = src.size;
        mm.durationMs = src.durationMs;
        // The thumbnail's id is kept on the local message. The item does not carry it.
        mm.thumbAttachmentId = src.thumbAttachmentId;
        m.media = mm;
        m.forwardedFrom = origin;
        OutboxItem item;
        item.clientMsgId = *m.clientMsgId;
        item.chatId = targetChatId;
        item.content = src.caption.value_or(QString());
        item.createdAt = m.createdAt;
        item.kind = message_kind::wire(message.kind);
        // With the id set, sendOutboxItem skips the upload and sends a reference to the file
        // already on the server. That is also why no first progress is passed on below.
        item.attachmentId = src.attachmentId;
        item.forwardedFrom = origin;
        co_await queueAndSend(m, item);
        co_return;
    }
    // Every other kind travels as its text with the origin (the caption of a file, the
    // question of a poll).
    Message m = pendingMessage(targetChatId, MessageKind::text, message.text, std::nullopt);
    m.forwardedFrom = origin;
    OutboxItem item;
    item.clientMsgId = *m.clientMsgId;
    item.chatId = targetChatId;
    item.content = message.text;
    item.createdAt = m.createdAt;
    item.kind = QStringLiteral("text");
    item.forwardedFrom = origin;
    co_await queueAndSend(m, item);
}

QCoro::Task<> SyncService::flushOutbox() {
    if (m_disposed) co_return;
    const QList<OutboxItem> items = co_await m_store.pendingOutbox();
    QStringList chats;
    for (const OutboxItem& item : items) {
        // One entry per chat, however many items it has, because one loop sends them all.
        if (!chats.contains(item.chatId)) chats.append(item.chatId);
    }
    // All loops are started before the first wait, so a slow chat does not keep the others from
    // sending.
    for (const QString& chatId : chats) kickSender(chatId);
    // Wait until every chat's loop has gone through what it found.
    for (const QString& chatId : chats) {
        // The loop may have ended while another chat was awaited. A waiter added now would not be
        // finished until some later loop ended.
        if (!m_senders.value(chatId).running) continue;
        const auto idle = std::make_shared<OneShot>();
        m_senders[chatId].idleWaiters.append(idle);
        co_await idle->wait();
    }
}

// Makes sure a loop is running for the chat. It can be called at any time and as often as needed:
// a second call does not start a second loop.
void SyncService::kickSender(const QString& chatId) {
    if (m_disposed) return;
    ChatSender& sender = m_senders[chatId];
    if (sender.running) {
        sender.again = true;  // the running loop reads the queue once more when it ends
        return;
    }
    // Set before the coroutine starts, so that a kick arriving in between finds a running loop.
    // runChatSender resets it when it ends.
    sender.running = true;
    detach([chatId](auto self) { return self->runChatSender(chatId); },
           QStringLiteral("outbox send failed: "));
}

// One loop per chat sends its items one after another in the order they were written, so the
// server receives a chat's messages in that order and no item is sent twice at the same time.
QCoro::Task<> SyncService::runChatSender(QString chatId) {
    // Its destructor runs on every way out of the loop, early returns and exceptions included. If
    // running stayed true, later kicks would just set again and the chat would send nothing more.
    struct Idle {
        SyncService* s;
        QString chatId;
        ~Idle() {
            ChatSender& sender = s->m_senders[chatId];
            sender.running = false;
            // The list is taken out before anyone is woken, because a resumed waiter can change
            // m_senders or start the loop again. The reference to the sender is not used after
            // this.
            const QList<std::shared_ptr<OneShot>> waiters = std::exchange(sender.idleWaiters, {});
            for (const auto& waiter : waiters) waiter->finish();
        }
    } idle{this, chatId};
    do {
        // Cleared before the queue is read, not after. A message queued during the read or during
        // a send sets it again and gets another pass; clearing it later would lose that kick.
        m_senders[chatId].again = false;
        const QList<OutboxItem> items = co_await m_store.pendingOutbox();
        for (const OutboxItem& item : items) {
            // The store returns the items of all chats; the others have loops of their own.
            if (item.chatId != chatId) continue;
            if (!connected() || m_disposed) co_return;
            // Remembered to tell after the send whether the connection was replaced while it ran.
            const quint64 connection = m_connection;
            const SendResult result = co_await sendOutboxItem(item);
            // Only a transient result stops the pass. With items 1, 2 and 3, a refused 2 is marked
            // failed and 3 still goes out, but if 2 may yet succeed, 3 has to wait or it would
            // overtake it.
            if (result == SendResult::transient) {
                // The item stays queued; a new connection meanwhile sends it again at once.
                if (connection != m_connection && connected()) m_senders[chatId].again = true;
                break;
            }
        }
    } while (m_senders[chatId].again && connected() && !m_disposed);
}

// Uploads the file if needed, sends the item and settles its place in the queue. done means
// acknowledged and removed, failed means marked for the user to retry, and transient means left
// queued for a later attempt.
QCoro::Task<SyncService::SendResult> SyncService::sendOutboxItem(OutboxItem item) {
    // Another attempt with this id is under way. The check comes before Release is set up, so
    // returning here does not free an id that the other attempt holds.
    if (m_inFlight.contains(item.clientMsgId)) co_return SendResult::transient;
    m_inFlight.insert(item.clientMsgId);
    // Frees the id on each return and exception below; an id left behind would make every later
    // attempt end as transient.
    struct Release {
        QSet<QString>& set;
        QString id;
        ~Release() { set.remove(id); }
    } release{m_inFlight, item.clientMsgId};

    QString attachmentId = item.attachmentId.value_or(QString());
    // An id from an earlier attempt or from the caller means the file is already on the server.
    if (item.isMedia() && attachmentId.isEmpty()) {
        std::exception_ptr uploadError;
        try {
            // Thrown inside the try so that it takes the same path as a failed upload; it counts
            // as permanent, and the item is marked failed.
            if (!m_uploads) throw std::runtime_error("UploadService not configured");
            const QString clientMsgId = item.clientMsgId;
            // Progress may be reported after the service is gone. QPointer turns null when the
            // object is destroyed, which the callback checks first.
            QPointer<SyncService> guard(this);
            const auto onProgress = [guard, clientMsgId](double f) {
                if (guard && !guard->m_disposed) emit guard->uploadProgress(clientMsgId, f);
            };
            attachmentId = co_await m_uploads->upload(item, onProgress);
        } catch (...) {
            uploadError = std::current_exception();
        }
        if (uploadError) {
            qCDebug(lcSync).noquote() << QStringLiteral("upload failed: ") + describeException(uploadError);
            if (!isPermanentUploadFailure(uploadError)) co_return SendResult::transient;
            if (!m_disposed) co_await markSendFailed(item.clientMsgId);
            co_return SendResult::failed;
        }
        if (m_disposed) co_return SendResult::transient;
        // Saved before the message is sent: if the connection breaks now, the next attempt finds
        // the id and does not upload the file again.
        co_await m_store.setOutboxAttachment(item.clientMsgId, attachmentId);
        std::optional<QString> thumb = item.thumbPath;
        if (!thumb) {
            // A round video keeps its poster only under the pending key.
            const auto pending =
                co_await m_store.getMediaLocal(MediaLocalPaths::pendingKey(item.clientMsgId));
            if (pending) thumb = pending->thumbPath;
        }
        const MediaLocalPaths uploaded{item.localPath, thumb};
        // From here on the file is looked up by its attachment id, so the local copy is filed
        // under that too.
        co_await m_store.putMediaLocal(attachmentId, uploaded);
        if (m_disposed) co_return SendResult::transient;
        emit uploadProgress(item.clientMsgId, 1.0);
        // The stored message needs the id as well: forwardMessage refuses a photo or video without
        // one, and rebuiltOutboxItem uses it to do without the file.
        co_await attachToLocalMessage(item.clientMsgId, attachmentId);
    }
    // A disposed session sends nothing more: its socket may already speak for another account.
    if (m_disposed) co_return SendResult::transient;

    bool refused = false;
    try {
        QJsonObject ack;
        const std::optional<Json> origin =
            item.forwardedFrom ? std::optional<Json>(forwardContent(item.forwardedFrom))
                               : std::nullopt;
        // A text item goes out as plain text even if it carries an attachment id; an attachment of
        // any other kind is sent as content.
        if (item.isMedia() || (!attachmentId.isEmpty() && item.kind != QLatin1String("text"))) {
            Json content = Json::object();
            content["attachmentId"] = attachmentId.toStdString();
            // An empty caption is left out instead of being sent as an empty string, and a voice
            // message never has one.
            if (item.kind != QLatin1String("voice") && !item.content.isEmpty()) {
                content["caption"] = item.content.toStdString();
            }
            if (item.kind == QLatin1String("file")) {
                content["name"] = item.name.value_or(QStringLiteral("file")).toStdString();
                content["size"] = item.size.value_or(0);
            } else if (item.kind == QLatin1String("voice")) {
                content["durationMs"] = item.durationMs.value_or(0);
            } else if (item.kind == QLatin1String("video_note")) {
                if (item.durationMs) content["durationMs"] = *item.durationMs;
            } else if (item.mediaGroupId) {
                content["mediaGroupId"] = item.mediaGroupId->toStdString();
            }
            ack = co_await sendAndWatchConnection(item.chatId, item.clientMsgId, QString(),
                                                  item.kind, content, item.replyToSeq, origin);
        } else {
            ack = co_await sendAndWatchConnection(item.chatId, item.clientMsgId, item.content,
                                                  QStringLiteral("text"), std::nullopt,
                                                  item.replyToSeq, origin);
        }
        const Json ackPayload = fromQJson(ack);
        // Must come before the removal below. If it throws, the item is still queued and is tried
        // again.
        co_await applyAck(ackPayload);
        if (!m_disposed) co_await m_store.removeOutbox(item.clientMsgId);
    } catch (const WsSendRejected& rejected) {
        qCDebug(lcSync).noquote() << QStringLiteral("send refused: ") + rejected.toString();
        // The marking waits until after the handler, where co_await is allowed again.
        refused = true;
    } catch (...) {
        co_return SendResult::transient;
    }
    if (refused) {
        if (!m_disposed) co_await markSendFailed(item.clientMsgId);
        co_return SendResult::failed;
    }
    co_return SendResult::done;
}

namespace {
// Ends when the send's reply comes, or as soon as the connection it went out on is lost.
struct SendAttempt {
    // Finished by whichever comes first: the reply, a confirming event, an error or the loss of
    // the connection. The others check it before writing, so the first result stands.
    OneShot done;
    // Once done is finished, either this or error is set; sendAndWatchConnection relies on that
    // when it dereferences the reply.
    std::optional<QJsonObject> reply;
    std::exception_ptr error;
};
}  // namespace

QCoro::Task<QJsonObject> SyncService::sendAndWatchConnection(
    QString chatId, QString clientMsgId, QString text, QString kind, std::optional<Json> content,
    std::optional<qint64> replyToSeq, std::optional<Json> forwardedFrom) {
    // Shared, because the detached send can still be running after this coroutine has returned,
    // and it writes to the attempt when it ends.
    auto attempt = std::make_shared<SendAttempt>();
    // Connected before the send starts, so no change of state is missed. The lambda holds a plain
    // pointer, which is enough because the attempt's own done object is the context: the
    // connection ends when that object is destroyed.
    auto watch = connect(&m_ws, &WsClient::states, &attempt->done, [a = attempt.get()](WsState s) {
        if (s != WsState::connected && !a->done.isDone()) {
            // This is not a WsSendRejected, so sendOutboxItem treats a lost connection as
            // transient and keeps the item.
            a->error = std::make_exception_ptr(WsTimeoutError(QStringLiteral("connection lost")));
            a->done.finish();
        }
    });
    // The server's copy of the message (or its acknowledgement as an event) confirms the send
    // as well as the reply does; a lost reply must not hold the chat's queue until its time-out.
    auto confirm = connect(this, &SyncService::sendConfirmed, &attempt->done,
                           [a = attempt.get(), clientMsgId](const QString& id,
                                                            const QJsonObject& ack) {
                               // The signal is raised for other sends too, so just the matching id
                               // counts, and only while the attempt is open.
                               if (id != clientMsgId || a->done.isDone()) return;
                               a->reply = ack;
                               a->done.finish();
                           });
    // Captures nothing and takes its state as parameters: these are copied into the coroutine,
    // whereas captures would be gone with the lambda while the detached coroutine still runs.
    auto run = [](std::shared_ptr<SendAttempt> a, QCoro::Task<QJsonObject> send) -> QCoro::Task<> {
        try {
            QJsonObject r = co_await std::move(send);
            // A reply that comes after the attempt was settled is dropped and does not overwrite
            // the result.
            if (!a->done.isDone()) a->reply = std::move(r);
        } catch (...) {
            if (!a->done.isDone()) a->error = std::current_exception();
        }
        a->done.finish();
    };
    startDetached(run(attempt, m_ws.sendMessage(chatId, clientMsgId, text, kind, content,
                                                 replyToSeq, forwardedFrom)));
    co_await attempt->done.wait();
    // Disconnected by hand, because the detached send may keep the attempt, and with it both
    // connections, alive for longer.
    disconnect(watch);
    disconnect(confirm);
    if (attempt->error) std::rethrow_exception(attempt->error);
    co_return *attempt->reply;
}

// Turns the pending copy into the confirmed message and moves the chat's number and preview along.
// Answers true if a stored message had the id and the acknowledgement was accepted. Sends and
// their retries both come through here, so a repeated acknowledgement must do no harm.
QCoro::Task<bool> SyncService::applyAck(Json payload) {
    const std::optional<QString> clientMsgId = json_read::optionalText(payload, "clientMsgId");
    const std::optional<qint64> seq = json_read::lenientNumber(payload, "seq");
    if (!clientMsgId || !seq || m_disposed) co_return false;
    // Zero and negative numbers are refused because negative ones mark pending messages; storing
    // one would leave the message looking unconfirmed.
    if (*seq < 1 || *seq > kMaxServerSeq) {
        qCDebug(lcSync).noquote() << QStringLiteral("acknowledgement refused, not a sequence "
                                                    "number: ") + QString::number(*seq);
        co_return false;
    }
    // The local time stands in when the payload names none. A time that is present but unreadable
    // throws instead, and sendOutboxItem then keeps the item queued.
    DateTime createdAt = DateTime::now();
    if (const Json* at = json_read::find(payload, "createdAt")) {
        const auto parsed = at->is_string()
                                ? DateTime::parseIso(QString::fromStdString(at->get<std::string>()))
                                : std::nullopt;
        if (!parsed) throw JsonReadError("message_ack: unreadable createdAt");
        createdAt = *parsed;
    }
    const std::optional<QString> chatId = json_read::optionalId(payload, "chatId");
    // Read before ackMessage, so this copy still has the negative seq that the preview is compared
    // with further down.
    const std::optional<Message> pending = co_await m_store.findByClientMsgId(*clientMsgId);
    if (m_disposed) co_return false;
    if (pending) {
        // The message's own chat is the only one an acknowledgement may touch, and its seq
        // must not be one another message of that chat holds.
        if (chatId && *chatId != pending->chatId) {
            qCDebug(lcSync).noquote()
                << QStringLiteral("acknowledgement refused, it names another chat: ") + *chatId;
            co_return false;
        }
        const std::optional<Message> holder = co_await m_store.findBySeq(pending->chatId, *seq);
        // A holder with the same clientMsgId is this message itself, confirmed earlier, so a
        // second acknowledgement passes.
        if (holder && holder->clientMsgId != clientMsgId) {
            qCDebug(lcSync).noquote()
                << QStringLiteral("acknowledgement refused, its seq belongs to another message: ") +
                       pending->chatId + QLatin1Char('/') + QString::number(*seq);
            co_return false;
        }
        if (m_disposed) co_return false;
    }
    co_await m_store.ackMessage(*clientMsgId,
                                *seq,
                                json_read::optionalText(payload, "messageId").value_or(QString()),
                                createdAt);
    // An acknowledgement that names no chat still confirms the message in its own chat.
    const std::optional<QString> ackedChat = pending ? std::optional(pending->chatId) : chatId;
    // Without a chat there is no preview to move, but the message itself has been confirmed.
    if (!ackedChat || m_disposed) co_return bool(pending);
    const qint64 confirmedSeq = *seq;
    const ChatChange confirm = [pending, confirmedSeq,
                                createdAt](const Chat& chat) -> std::optional<Chat::Changes> {
        Chat::Changes changes;
        // Only raised, since acknowledgements can arrive after newer messages: a chat at 45 stays
        // at 45 when 43 is confirmed.
        if (chat.lastSeq < confirmedSeq) changes.lastSeq = confirmedSeq;
        // The preview of the pending copy moves to the confirmed one; so does a confirmed
        // preview older than it (a chat list fetched while the message was on its way).
        const std::optional<LastMessagePreview>& shown = chat.lastMessage;
        // With 43 confirmed, a preview showing the pending copy or an older message 40 is
        // replaced. One showing 45 stays, and so does another pending message with a different
        // negative seq, because it was written by the user meanwhile.
        if (pending && pending->seq < 0 &&
            (!shown || shown->seq == pending->seq ||
             (shown->seq > 0 && shown->seq < confirmedSeq))) {
            changes.lastMessage = LastMessagePreview{confirmedSeq, pending->senderId,
                                                     pending->kind, pending->text, createdAt};
        }
        // No change at all is reported as none, so the chat is not written needlessly.
        if (!changes.lastSeq && !changes.lastMessage) return std::nullopt;
        return changes;
    };
    co_await m_store.updateChat(*ackedChat, confirm);
    co_return bool(pending);
}

QCoro::Task<> SyncService::refreshChatLastSeq(QString chatId, qint64 seq) {
    const std::optional<Chat> chat = co_await m_store.getChat(chatId);
    // The chat's number goes up only; an older or equal seq changes nothing.
    if (chat && chat->lastSeq < seq && !m_disposed) {
        const Chat raised = chat->copyWith({.lastSeq = seq});
        co_await m_store.upsertChat(raised);
    }
}

QCoro::Task<> SyncService::markSendFailed(QString clientMsgId) {
    const std::optional<Message> m = co_await m_store.findByClientMsgId(clientMsgId);
    // A positive seq means the server has the message, so a late failure must not show it as
    // failed.
    if (m && m->seq < 0) {
        const Message failed = m->copyWith({.status = MessageStatus::failed});
        co_await m_store.upsertMessage(failed);
    }
    // Runs whatever the state of the message, so the item is marked even if the message is gone or
    // already confirmed.
    co_await m_store.setOutboxStatus(clientMsgId, QStringLiteral("failed"));
}

QCoro::Task<> SyncService::attachToLocalMessage(QString clientMsgId, QString attachmentId) {
    const std::optional<Message> m = co_await m_store.findByClientMsgId(clientMsgId);
    if (!m || m_disposed) co_return;
    // Starts from the media already stored, so size, length and caption survive and just the id is
    // added.
    const MessageMedia media = m->media.value_or(MessageMedia{}).copyWith(attachmentId);
    const Message attached = m->copyWith({.media = media});
    co_await m_store.upsertMessage(attached);
}

QCoro::Task<> SyncService::retryMessage(Message message) {
    // Anything but a failed message is left alone, so pressing retry twice does not queue it
    // twice.
    if (!message.clientMsgId || message.status != MessageStatus::failed) co_return;
    const QString id = *message.clientMsgId;
    const Message again = message.copyWith({.status = MessageStatus::pending});
    // Message and item both return to pending before the connection is checked, so an item retried
    // offline is waiting when flushOutbox next runs.
    co_await m_store.upsertMessage(again);
    co_await m_store.setOutboxStatus(id, QStringLiteral("pending"));
    if (!connected()) co_return;
    const QList<OutboxItem> items = co_await m_store.pendingOutbox();
    // Tells whether the store still has an item for this message after the reset above.
    bool queued = std::any_of(items.begin(), items.end(),
                              [&](const OutboxItem& i) { return i.clientMsgId == id; });
    // Locations are left out because they have no queue item by design; resendInline handles them
    // below.
    if (!queued && message.kind != MessageKind::location) {
        // Its item was lost with the process that wrote the message: queue it anew.
        if (const std::optional<OutboxItem> item = co_await rebuiltOutboxItem(message)) {
            if (m_disposed) co_return;
            co_await m_store.enqueueOutbox(*item);
            queued = true;
        }
    }
    if (queued) {
        kickSender(message.chatId);
        co_return;
    }
    try {
        // Reached by locations and by messages whose item could not be rebuilt; resendInline
        // returns at once for the latter.
        co_await resendInline(message);
    } catch (...) {
        // A location that is still pending can be retried once it shows as failed.
    }
}

// Makes an outbox item from the stored message alone. Gives none when the kind cannot be queued or
// its file is no longer known. The message must have a clientMsgId, which retryMessage has
// checked.
QCoro::Task<std::optional<OutboxItem>> SyncService::rebuiltOutboxItem(Message message) {
    OutboxItem item;
    // The old id is used again, so the acknowledgement finds the message that is already stored.
    item.clientMsgId = *message.clientMsgId;
    item.chatId = message.chatId;
    item.content = message.text;
    item.replyToSeq = message.replyToSeq;
    item.createdAt = message.createdAt;
    item.kind = message_kind::wire(message.kind);
    item.forwardedFrom = message.forwardedFrom;
    if (message.kind == MessageKind::text) co_return item;
    if (!item.isMedia() || !message.media) co_return std::nullopt;  // polls, calls, system
    const MessageMedia& media = *message.media;
    // A voice message is queued without content, as in sendVoice.
    if (message.kind == MessageKind::voice) item.content.clear();
    item.mime = media.mime;
    item.width = media.width;
    item.height = media.height;
    item.size = media.size;
    item.durationMs = media.durationMs;
    item.name = media.name;
    item.mediaGroupId = media.mediaGroupId;
    item.attachmentId = media.attachmentId;
    // The file is already on the server, so no local path is needed.
    if (item.attachmentId && !item.attachmentId->isEmpty()) co_return item;
    // Not uploaded yet: the file is known only where the message recorded it.
    const std::optional<MediaLocalPaths> paths =
        co_await m_store.getMediaLocal(MediaLocalPaths::pendingKey(item.clientMsgId));
    // Without a path there is nothing to upload, so no item is made.
    if (!paths || !paths->localPath) co_return std::nullopt;
    item.localPath = paths->localPath;
    // A round video gets no thumbPath, as in sendVideoNote; sendOutboxItem takes its poster from
    // the pending key.
    if (message.kind != MessageKind::videoNote) item.thumbPath = paths->thumbPath;
    co_return item;
}

QCoro::Task<> SyncService::deleteLocalMessage(Message message) {
    // Just messages the server has not confirmed can be dropped this way; from seq 1 on, deletion
    // goes through deleteMessage.
    if (!message.clientMsgId || message.seq >= 1) co_return;
    // The item goes first: were the message removed before it, a sender reading the queue between
    // the two steps could still send what the user has deleted.
    co_await m_store.removeOutbox(*message.clientMsgId);
    co_await m_store.removePendingMessage(*message.clientMsgId);
}

}  // namespace veltro
