/*
 * Takes a message from its pending copy to its confirmed one. The copy gets a negative seq and a
 * client id, and that id ties the later steps together, because the seq changes on confirmation.
 * send waits for whichever comes first, the socket's reply, a confirming event or the loss of the
 * connection, and writes nothing to the store itself: the outcome goes back to its caller.
 * applyAck checks an acknowledgement against the stored copy before it writes the confirmed seq
 * and moves the chat's preview, while markSendFailed records a failure on the copy and its outbox
 * item.
 */
#include "features/chats/data/sync/sync_sender.h"

#include "core/api/one_shot.h"
#include "core/async/start_detached.h"
#include "core/logging/log_categories.h"
#include "core/ws/ws_client.h"
#include "features/chats/data/local/local_store.h"
#include "features/chats/data/sync/sync_context.h"

namespace veltro {

SyncSender::SyncSender(SyncContext& context) : m_ctx(context) {}

Message SyncSender::pendingMessage(const QString& chatId, MessageKind kind, const QString& text,
                                   std::optional<qint64> replyToSeq) const {
    Message m;
    const DateTime now = DateTime::now();
    m.chatId = chatId;
    m.clientMsgId = WsClient::newId();
    m.createdAt = now;
    // A negative seq marks a copy the server has not numbered yet; applyAck and markSendFailed
    // test for it. A copy written at 1000 microseconds gets -1000 and one written at 2000 gets
    // -2000, so later copies have lower seqs.
    m.seq = -now.micros();
    m.senderId = m_ctx.me;
    m.status = MessageStatus::pending;
    m.kind = kind;
    m.text = text;
    m.replyToSeq = replyToSeq;
    return m;
}

QCoro::Task<> SyncSender::showInChat(QString chatId, Message message) {
    const LastMessagePreview preview{message.seq, message.senderId, message.kind, message.text,
                                     message.createdAt};
    const qint64 unreadStep = message.senderId != m_ctx.me ? 1 : 0;
    const ChatChange bump = [preview, unreadStep](const Chat& chat) {
        // A pending seq never lowers the chat's: with lastSeq 12 and a copy at -2000, lastSeq
        // stays 12, while the preview takes the copy's own seq.
        return std::optional<Chat::Changes>({.lastSeq = std::max(chat.lastSeq, preview.seq),
                                             .unreadCount = chat.unreadCount + unreadStep,
                                             .lastMessage = preview});
    };
    co_await m_ctx.store.updateChat(chatId, bump);
}

void SyncSender::setInFlight(const QString& clientMsgId, bool inFlight) {
    if (inFlight) {
        m_inFlight.insert(clientMsgId);
    } else {
        m_inFlight.remove(clientMsgId);
    }
}

void SyncSender::confirmByEvent(const QString& clientMsgId, const QJsonObject& ack) {
    if (!m_ctx.disposed()) emit confirmed(clientMsgId, ack);
}

namespace {
// Ends when the send's reply comes, or as soon as the connection it went out on is lost.
struct SendAttempt {
    // Also the context object of the connections made in send, so they cannot outlive the attempt.
    // Reply or error is stored before this is finished.
    OneShot done;
    std::optional<QJsonObject> reply;
    std::exception_ptr error;
};
}  // namespace

QCoro::Task<QJsonObject> SyncSender::send(QString chatId, QString clientMsgId, QString text,
                                          QString kind, std::optional<Json> content,
                                          std::optional<qint64> replyToSeq,
                                          std::optional<Json> forwardedFrom) {
    // Shared with the detached run below, which may still be waiting for the socket after a lost
    // connection or an event has ended this call.
    auto attempt = std::make_shared<SendAttempt>();
    // The handler holds a plain pointer because its connection ends with attempt->done; a shared
    // pointer would make the attempt keep itself alive until the disconnect.
    auto watch =
        connect(&m_ctx.ws, &WsClient::states, &attempt->done, [a = attempt.get()](WsState s) {
            if (s != WsState::connected && !a->done.isDone()) {
                a->error =
                    std::make_exception_ptr(WsTimeoutError(QStringLiteral("connection lost")));
                a->done.finish();
            }
        });
    // The server's copy of the message (or its acknowledgement as an event) confirms the send
    // as well as the reply does; a lost reply must not hold the chat's queue until its time-out.
    auto confirm =
        connect(this, &SyncSender::confirmed, &attempt->done,
                [a = attempt.get(), clientMsgId](const QString& id, const QJsonObject& ack) {
                    // The first outcome wins: an event for another client id, or one that comes
                    // after the end, changes nothing.
                    if (id != clientMsgId || a->done.isDone()) return;
                    a->reply = ack;
                    a->done.finish();
                });
    // The lambda captures nothing because its coroutine may outlive the lambda object; parameters
    // live in the coroutine itself.
    auto run = [](std::shared_ptr<SendAttempt> a, QCoro::Task<QJsonObject> send) -> QCoro::Task<> {
        try {
            QJsonObject r = co_await std::move(send);
            if (!a->done.isDone()) a->reply = std::move(r);
        } catch (...) {
            if (!a->done.isDone()) a->error = std::current_exception();
        }
        a->done.finish();
    };
    // Started only after both handlers are connected, so a connection lost during the send is
    // noticed.
    startDetached(run(attempt, m_ctx.ws.sendMessage(chatId, clientMsgId, text, kind, content,
                                                    replyToSeq, forwardedFrom)));
    co_await attempt->done.wait();
    disconnect(watch);
    disconnect(confirm);
    if (attempt->error) std::rethrow_exception(attempt->error);
    // Set whenever there is no error, since every path that finishes the attempt has one of the
    // two stored by then.
    co_return *attempt->reply;
}

QCoro::Task<bool> SyncSender::applyAck(Json payload) {
    const std::optional<QString> clientMsgId = json_read::optionalText(payload, "clientMsgId");
    const std::optional<qint64> seq = json_read::lenientNumber(payload, "seq");
    if (!clientMsgId || !seq || m_ctx.disposed()) co_return false;
    // Server seqs start at 1, as negative ones belong to pending copies: 0 or -5 is refused before
    // the store is touched.
    if (*seq < 1 || *seq > kMaxServerSeq) {
        qCDebug(lcSync).noquote() << QStringLiteral(
                                         "acknowledgement refused, not a sequence "
                                         "number: ") +
                                         QString::number(*seq);
        co_return false;
    }
    DateTime createdAt = DateTime::now();
    // A missing time falls back to the local clock, but one that is present and unreadable throws
    // before anything is written.
    if (const Json* at = json_read::find(payload, "createdAt")) {
        const auto parsed = at->is_string()
                                ? DateTime::parseIso(QString::fromStdString(at->get<std::string>()))
                                : std::nullopt;
        if (!parsed) throw JsonReadError("message_ack: unreadable createdAt");
        createdAt = *parsed;
    }
    LocalStore& store = m_ctx.store;
    const std::optional<QString> chatId = json_read::optionalId(payload, "chatId");
    const std::optional<Message> pending = co_await store.findByClientMsgId(*clientMsgId);
    if (m_ctx.disposed()) co_return false;
    if (pending) {
        // The message's own chat is the only one an acknowledgement may touch, and its seq
        // must not be one another message of that chat holds.
        if (chatId && *chatId != pending->chatId) {
            qCDebug(lcSync).noquote()
                << QStringLiteral("acknowledgement refused, it names another chat: ") + *chatId;
            co_return false;
        }
        const std::optional<Message> holder = co_await store.findBySeq(pending->chatId, *seq);
        // The holder may be this very message when an acknowledgement arrives twice; the client
        // ids then match and it passes.
        if (holder && holder->clientMsgId != clientMsgId) {
            qCDebug(lcSync).noquote()
                << QStringLiteral("acknowledgement refused, its seq belongs to another message: ") +
                       pending->chatId + QLatin1Char('/') + QString::number(*seq);
            co_return false;
        }
        if (m_ctx.disposed()) co_return false;
    }
    co_await store.ackMessage(*clientMsgId, *seq,
                              json_read::optionalText(payload, "messageId").value_or(QString()),
                              createdAt);
    // An acknowledgement that names no chat still confirms the message in its own chat.
    const std::optional<QString> ackedChat = pending ? std::optional(pending->chatId) : chatId;
    if (!ackedChat || m_ctx.disposed()) co_return bool(pending);
    const qint64 confirmedSeq = *seq;
    const ChatChange confirm = [pending, confirmedSeq,
                                createdAt](const Chat& chat) -> std::optional<Chat::Changes> {
        Chat::Changes changes;
        if (chat.lastSeq < confirmedSeq) changes.lastSeq = confirmedSeq;
        // The preview of the pending copy moves to the confirmed one; so does a confirmed
        // preview older than it (a chat list fetched while the message was on its way).
        const std::optional<LastMessagePreview>& shown = chat.lastMessage;
        // Only a copy that was still pending moves the preview. With the copy at -1000 and a
        // confirmed seq of 42, a preview at -1000 or 41 moves to 42, while one at 43, or at
        // another pending copy's -2000, stays.
        if (pending && pending->seq < 0 &&
            (!shown || shown->seq == pending->seq ||
             (shown->seq > 0 && shown->seq < confirmedSeq))) {
            changes.lastMessage = LastMessagePreview{confirmedSeq, pending->senderId, pending->kind,
                                                     pending->text, createdAt};
        }
        if (!changes.lastSeq && !changes.lastMessage) return std::nullopt;
        return changes;
    };
    co_await store.updateChat(*ackedChat, confirm);
    co_return bool(pending);
}

QCoro::Task<> SyncSender::markSendFailed(QString clientMsgId) {
    const std::optional<Message> m = co_await m_ctx.store.findByClientMsgId(clientMsgId);
    // A message confirmed in the meantime has a positive seq and keeps its status.
    if (m && m->seq < 0) {
        const Message failed = m->copyWith({.status = MessageStatus::failed});
        co_await m_ctx.store.upsertMessage(failed);
    }
    co_await m_ctx.store.setOutboxStatus(clientMsgId, QStringLiteral("failed"));
}

QCoro::Task<> SyncSender::markSendRefused(QString chatId, QString clientMsgId) {
    // The failure is stored first, so whoever hears of the refusal can already read the failed
    // state.
    co_await markSendFailed(clientMsgId);
    m_ctx.publishSendRefused(chatId);
}

}  // namespace veltro
