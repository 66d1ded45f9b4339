/*
 * Decides which origin a forwarded message may show. The claimed chat and seq serve only as search
 * keys; the sender's id and name come from stored data, whatever the claim says about them. The
 * named message itself is tried first, then an earlier forward of it in one of the sender's chats,
 * and if neither is found there is no origin.
 */
#include "chats/forward_origin.h"

#include "server_context.h"

#include <QJsonDocument>

namespace veltro::server {

namespace {
// An id or seq given as a decimal text or a whole number; 0 for anything else.
qint64 positiveNumber(const QJsonValue& value) {
    // "12" and 12.0 give 12, while "12a", 12.5 and -3 give 0, which callers treat as no number.
    qint64 n = 0;
    if (value.isString()) {
        bool ok = false;
        n = value.toString().toLongLong(&ok);
        if (!ok) return 0;
    } else if (value.isDouble()) {
        const double d = value.toDouble();
        if (d != double(qint64(d))) return 0;
        n = qint64(d);
    }
    return n > 0 ? n : 0;
}

// Falls back from the name to the username and then to the id as text, so the result is usable
// even when the user's row is gone.
QString nameOf(ServerContext& ctx, qint64 userId) {
    Statement st(ctx.db,
                 "SELECT COALESCE(NULLIF(name, ''), NULLIF(username, '')) FROM users WHERE id = ?");
    st.bind(userId);
    if (st.next() && !st.isNull(0)) return st.text(0);
    return idText(userId);
}

// The sender of the named message when `readerId` is a member of its chat and it is not deleted.
std::optional<qint64> readableSender(ServerContext& ctx, qint64 readerId, qint64 chatId,
                                     qint64 seq) {
    // The join yields no row for a non-member, so unreadable, deleted and absent messages look
    // alike to the caller.
    Statement st(ctx.db,
                 "SELECT msg.sender_id FROM messages msg JOIN members m ON m.chat_id = msg.chat_id"
                 " WHERE msg.chat_id = ? AND msg.seq = ? AND m.user_id = ?"
                 " AND msg.deleted_at IS NULL");
    st.bind(chatId).bind(seq).bind(readerId);
    if (st.next()) return st.integer(0);
    return std::nullopt;
}

// The origin a readable forward of the named message already carries.
std::optional<QJsonObject> originOfReadableForward(ServerContext& ctx, qint64 readerId,
                                                   qint64 chatId, qint64 seq) {
    Statement st(ctx.db,
                 "SELECT json_extract(msg.content, '$.forwardedFrom') FROM messages msg"
                 " JOIN members m ON m.chat_id = msg.chat_id"
                 " WHERE m.user_id = ? AND msg.deleted_at IS NULL"
                 " AND json_extract(msg.content, '$.forwardedFrom.chatId') = ?"
                 " AND json_extract(msg.content, '$.forwardedFrom.origSeq') = ? LIMIT 1");
    // The types must match what checkedForwardOrigin writes: chatId as text, origSeq as a number.
    // SQLite does not treat '7' and 7 as equal here.
    st.bind(readerId).bind(idText(chatId)).bind(seq);
    if (!st.next()) return std::nullopt;
    return QJsonDocument::fromJson(st.text(0).toUtf8()).object();
}
}  // namespace

std::optional<QJsonObject> checkedForwardOrigin(ServerContext& ctx, qint64 senderId,
                                                const QJsonObject& claimed) {
    const qint64 chatId = positiveNumber(claimed.value("chatId"));
    const qint64 seq = positiveNumber(claimed.value("origSeq"));
    if (!chatId || !seq) return std::nullopt;
    if (const auto realSender = readableSender(ctx, senderId, chatId, seq)) {
        return QJsonObject{{"chatId", idText(chatId)},
                           {"senderId", idText(*realSender)},
                           {"senderName", nameOf(ctx, *realSender)},
                           {"origSeq", seq}};
    }
    // The copied origin keeps the sender name recorded back then, not the user's present one.
    return originOfReadableForward(ctx, senderId, chatId, seq);
}

}  // namespace veltro::server
