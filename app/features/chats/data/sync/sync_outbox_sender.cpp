/*
 * Drains the stored queue with one detached coroutine per chat, started or re-armed by kickSender.
 * The loop hands each pending item to sendOutboxItem, which uploads if needed, sends, applies the
 * answer and only then removes the item. A done or failed item lets the loop go on, while a
 * transient one stops the pass, so later messages cannot overtake it. flushOutbox kicks the chats
 * and waits on one-shots that each loop finishes as it leaves. The session can be disposed during
 * any wait, so that is tested again at many resume points.
 */
#include "features/chats/data/sync/sync_outbox_sender.h"

#include "core/api/api_exception.h"
#include "core/api/one_shot.h"
#include "core/async/uncaught_error.h"
#include "core/data/message_kind.h"
#include "core/logging/log_categories.h"
#include "core/ws/ws_client.h"
#include "features/chats/data/local/local_store.h"
#include "features/chats/data/sync/sync_context.h"
#include "features/chats/data/sync/sync_sender.h"
#include "features/media/upload_service.h"

namespace veltro {

namespace {

// Upload failures that no later attempt can mend: the item is marked failed instead of
// blocking every message queued behind it.
bool isPermanentUploadFailure(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& e) {
        // Only an ApiException with this code counts as temporary and leaves the item queued;
        // every other code returns true, and the send is marked failed.
        return e.code() != QLatin1String("network");
    } catch (...) {
        return true;  // a missing or unreadable file, a missing upload service
    }
}

// The "send_message" content of an uploaded item.
Json mediaContent(const OutboxItem& item, const QString& attachmentId) {
    // The kind may be unknown here; such an item falls through to the last branch and is treated
    // like a photo or video.
    const std::optional<MessageKind> kind = message_kind::fromWire(item.kind);
    Json content = Json::object();
    content["attachmentId"] = attachmentId.toStdString();
    if (kind != MessageKind::voice && !item.content.isEmpty()) {
        content["caption"] = item.content.toStdString();
    }
    if (kind == MessageKind::file) {
        // Both keys are written for each file, with "file" and 0 standing in for a missing name or
        // size.
        content["name"] = item.name.value_or(QStringLiteral("file")).toStdString();
        content["size"] = item.size.value_or(0);
    } else if (kind == MessageKind::voice) {
        content["durationMs"] = item.durationMs.value_or(0);
    } else if (kind == MessageKind::videoNote) {
        // A video note leaves out an unknown duration, whereas a voice message sends 0.
        if (item.durationMs) content["durationMs"] = *item.durationMs;
    } else if (item.mediaGroupId) {
        content["mediaGroupId"] = item.mediaGroupId->toStdString();
    }
    return content;
}

}  // namespace

OutboxSender::OutboxSender(SyncContext& context, SyncSender& sender, UploadService* uploads)
    : m_ctx(context), m_sender(sender), m_uploads(uploads) {}

// Items in chats A, A and B give the list A, B: each chat once, in the order its first item
// appears. All are kicked before any is awaited, so one slow chat does not hold back the start of
// the others.
QCoro::Task<> OutboxSender::flushOutbox() {
    if (m_ctx.disposed()) co_return;
    const QList<OutboxItem> items = co_await m_ctx.store.pendingOutbox();
    QStringList chats;
    for (const OutboxItem& item : items) {
        if (!chats.contains(item.chatId)) chats.append(item.chatId);
    }
    for (const QString& chatId : chats) kickSender(chatId);
    // Wait until every chat's loop has gone through what it found.
    for (const QString& chatId : chats) {
        // A loop that has already ended would never finish a new waiter. There is no suspension
        // between this test and the append, so the coroutine does not yield in the gap.
        if (!m_loops.value(chatId).running) continue;
        const auto idle = std::make_shared<OneShot>();
        m_loops[chatId].idleWaiters.append(idle);
        co_await idle->wait();
    }
}

void OutboxSender::kickSender(const QString& chatId) {
    if (m_ctx.disposed()) return;
    ChatLoop& loop = m_loops[chatId];
    if (loop.running) {
        loop.again = true;  // the running loop reads the queue once more when it ends
        return;
    }
    // Set before the coroutine is started, so a second kick finds the loop running and cannot
    // start another for the same chat.
    loop.running = true;
    m_ctx.detach([this, chatId] { return runChatSender(chatId); },
                 QStringLiteral("outbox send failed: "));
}

QCoro::Task<> OutboxSender::runChatSender(QString chatId) {
    // Runs on every way out of the coroutine, early returns and exceptions included; otherwise the
    // chat would stay marked as running and its flushes would wait forever.
    struct Idle {
        OutboxSender* s;
        QString chatId;
        ~Idle() {
            ChatLoop& loop = s->m_loops[chatId];
            loop.running = false;
            // The list is emptied and the running mark cleared before any waiter is finished, so
            // code resumed by one may kick the chat or wait again without disturbing this
            // iteration.
            const QList<std::shared_ptr<OneShot>> waiters = std::exchange(loop.idleWaiters, {});
            for (const auto& waiter : waiters) waiter->finish();
        }
    } idle{this, chatId};
    do {
        // Cleared before the queue is read: a kick that arrives during the read or the sends sets
        // it again and earns another pass, while clearing it later would lose that kick.
        m_loops[chatId].again = false;
        const QList<OutboxItem> items = co_await m_ctx.store.pendingOutbox();
        for (const OutboxItem& item : items) {
            // The store returns the pending items of all chats, so those of the others are passed
            // over.
            if (item.chatId != chatId) continue;
            if (!m_ctx.connected() || m_ctx.disposed()) co_return;
            // Remembered to tell a reconnect from a plain failure. If the send began on connection
            // 3 and 4 is now up, the queue is read again; if it is still 3, the loop ends and the
            // item waits for the next kick.
            const quint64 connection = m_ctx.connection();
            const SendResult result = co_await sendOutboxItem(item);
            if (result == SendResult::transient) {
                // The item stays queued; a new connection meanwhile sends it again at once.
                if (connection != m_ctx.connection() && m_ctx.connected())
                    m_loops[chatId].again = true;
                break;
            }
        }
    } while (m_loops[chatId].again && m_ctx.connected() && !m_ctx.disposed());
}

QCoro::Task<OutboxSender::Uploaded> OutboxSender::upload(OutboxItem item) {
    // The error is carried out of the catch block because C++ does not allow co_await inside one,
    // and marking the item failed needs it.
    std::exception_ptr uploadError;
    QString attachmentId;
    try {
        if (!m_uploads) throw std::runtime_error("UploadService not configured");
        const QString clientMsgId = item.clientMsgId;
        const SyncContext* context = &m_ctx;
        // The upload may report after the service was disposed: the context publishes nothing
        // then. It lives as long as the service, which this send keeps alive.
        const auto onProgress = [context, clientMsgId](double f) {
            context->publishUploadProgress(clientMsgId, f);
        };
        attachmentId = co_await m_uploads->upload(item.uploadItem(), onProgress);
    } catch (...) {
        uploadError = std::current_exception();
    }
    if (uploadError) {
        qCDebug(lcSync).noquote() << QStringLiteral("upload failed: ") +
                                         describeException(uploadError);
        // The default Uploaded has no id and reads as transient, so the item stays in the queue
        // for a later attempt.
        if (!isPermanentUploadFailure(uploadError) || m_ctx.disposed()) co_return Uploaded{};
        co_await m_sender.markSendFailed(item.clientMsgId);
        co_return Uploaded{.attachmentId = std::nullopt, .otherwise = SendResult::failed};
    }
    if (m_ctx.disposed()) co_return Uploaded{};
    LocalStore& store = m_ctx.store;
    // The id is saved on the item first, so an attempt after a failed send finds it there and does
    // not upload the file again.
    co_await store.setOutboxAttachment(item.clientMsgId, attachmentId);
    std::optional<QString> thumb = item.thumbPath;
    if (!thumb) {
        // A round video keeps its poster only under the pending key.
        const auto pending =
            co_await store.getMediaLocal(MediaLocalPaths::pendingKey(item.clientMsgId));
        if (pending) thumb = pending->thumbPath;
    }
    if (m_ctx.disposed()) co_return Uploaded{};
    const MediaLocalPaths uploaded{item.localPath, thumb};
    co_await store.putMediaLocal(attachmentId, uploaded);
    if (m_ctx.disposed()) co_return Uploaded{};
    m_ctx.publishUploadProgress(item.clientMsgId, 1.0);
    // The message needs the id too: forwardMessage and rebuiltOutboxItem read it from there, not
    // from the item.
    co_await attachToLocalMessage(item.clientMsgId, attachmentId);
    co_return Uploaded{.attachmentId = attachmentId};
}

QCoro::Task<OutboxSender::SendResult> OutboxSender::sendOutboxItem(OutboxItem item) {
    // Another send of the same message is under way; transient makes the loop stop here and keep
    // the item.
    if (m_sender.isInFlight(item.clientMsgId)) co_return SendResult::transient;
    m_sender.setInFlight(item.clientMsgId, true);
    // Lifts the in-flight mark on every exit, exceptions included; a mark left behind would make
    // each later attempt return transient.
    struct Release {
        SyncSender& sender;
        QString id;
        ~Release() { sender.setInFlight(id, false); }
    } release{m_sender, item.clientMsgId};

    QString attachmentId = item.attachmentId.value_or(QString());
    if (item.isMedia() && attachmentId.isEmpty()) {
        const Uploaded uploaded = co_await upload(item);
        if (!uploaded.attachmentId) co_return uploaded.otherwise;
        attachmentId = *uploaded.attachmentId;
    }
    // A disposed session sends nothing more: its socket may already speak for another account.
    if (m_ctx.disposed()) co_return SendResult::transient;

    bool refused = false;
    try {
        const std::optional<Json> origin =
            item.forwardedFrom ? std::optional<Json>(item.forwardedFrom->toContent())
                               : std::nullopt;
        // An attachment of an unknown kind goes as it is; only a text carries none.
        const bool withAttachment =
            item.isMedia() ||
            (!attachmentId.isEmpty() && message_kind::fromWire(item.kind) != MessageKind::text);
        QJsonObject ack;
        if (withAttachment) {
            const Json content = mediaContent(item, attachmentId);
            // The text argument is empty for an attachment, since its caption already sits in the
            // content.
            ack = co_await m_sender.send(item.chatId, item.clientMsgId, QString(), item.kind,
                                         content, item.replyToSeq, origin);
        } else {
            ack = co_await m_sender.send(item.chatId, item.clientMsgId, item.content,
                                         message_kind::wire(MessageKind::text), std::nullopt,
                                         item.replyToSeq, origin);
        }
        const Json ackPayload = fromQJson(ack);
        // The answer is applied before the item is removed. If applying it throws, the item stays
        // queued and is tried again under the same clientMsgId.
        co_await m_sender.applyAck(ackPayload);
        co_await m_ctx.store.removeOutbox(item.clientMsgId);
    } catch (const WsSendRejected& rejected) {
        qCDebug(lcSync).noquote() << QStringLiteral("send refused: ") + rejected.toString();
        // Only noted here, as the co_await that marks the refusal has to run outside the catch
        // block. A refusal is final for this attempt, so the loop moves on to the next item.
        refused = true;
    } catch (...) {
        // Any other error, such as a lost connection, leaves the item in the queue.
        co_return SendResult::transient;
    }
    if (refused) {
        co_await m_sender.markSendRefused(item.chatId, item.clientMsgId);
        co_return SendResult::failed;
    }
    co_return SendResult::done;
}

QCoro::Task<> OutboxSender::attachToLocalMessage(QString clientMsgId, QString attachmentId) {
    const std::optional<Message> m = co_await m_ctx.store.findByClientMsgId(clientMsgId);
    // The message may have been deleted while its file was uploading; then there is nothing to
    // attach to.
    if (!m) co_return;
    const MessageMedia media = m->media.value_or(MessageMedia{}).copyWith(attachmentId);
    const Message attached = m->copyWith({.media = media});
    co_await m_ctx.store.upsertMessage(attached);
}

}  // namespace veltro
