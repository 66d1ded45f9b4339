/*
 * Reads and writes chats, members, messages and poll results, and builds the JSON that clients
 * get. Access checks build on roleOf: the require methods throw on refusal, so callers can go on
 * without testing a result. A new message goes through insertMessage, which gives it the chat's
 * next sequence number, and then publishMessage, which sends it to the members; systemMessage does
 * both. Read state is one number per member, last_read_seq, and unread counts, read counts and the
 * peer's progress are derived from it.
 */
#include "chats/chat_service.h"

#include "accounts/users.h"
#include "http/api_error.h"
#include "server_context.h"

#include <QJsonDocument>

namespace veltro::server {

namespace {
// read() takes these columns by position, so a change in their order or number must be made there
// too.
const char* kMessageColumns =
    "SELECT id, chat_id, seq, sender_id, kind, content, client_msg_id, created_at, edited_at,"
    " deleted_at, updated_at FROM messages ";
}  // namespace

// Gives the text that message search matches: the question of a poll, otherwise "text", otherwise
// "caption". Content with none of these, such as a call record, gives an empty string and is not
// found by search.
QString plainTextOf(const QString& kind, const QJsonObject& content) {
    if (kind == QLatin1String("poll")) return content.value("question").toString();
    if (content.contains("text")) return content.value("text").toString();
    return content.value("caption").toString();
}

// No value means that the user is not a member or that the chat does not exist; the two are not
// told apart.
std::optional<QString> ChatService::roleOf(qint64 chatId, qint64 userId) {
    Statement st(ctx_.db, "SELECT role FROM members WHERE chat_id = ? AND user_id = ?");
    st.bind(chatId).bind(userId);
    if (st.next()) return st.text(0);
    return std::nullopt;
}

QString ChatService::chatType(qint64 chatId) {
    Statement st(ctx_.db, "SELECT type FROM chats WHERE id = ?");
    st.bind(chatId);
    if (!st.next()) throw notFound(QStringLiteral("no such chat"));
    return st.text(0);
}

// An outsider gets the same "no such chat" as for an unknown id, so the answer does not reveal
// that the chat exists. The returned role saves callers a second query.
QString ChatService::requireMember(qint64 chatId, qint64 userId) {
    const auto role = roleOf(chatId, userId);
    if (!role) throw notFound(QStringLiteral("no such chat"));
    return *role;
}

void ChatService::requireAdmin(qint64 chatId, qint64 userId) {
    // Outsiders leave through requireMember with "not found"; only members see "forbidden".
    if (requireMember(chatId, userId) != QLatin1String("admin")) {
        throw forbidden(QStringLiteral("only administrators may do this"));
    }
}

void ChatService::requireCanPost(qint64 chatId, qint64 userId) {
    const QString role = requireMember(chatId, userId);
    // In dialogs and groups membership is enough to post.
    if (chatType(chatId) == QLatin1String("channel") && role != QLatin1String("admin")) {
        throw forbidden(QStringLiteral("only administrators post in a channel"));
    }
}

// Oldest member first, with the user id breaking ties, the same order as the members list in
// chatJson.
QList<qint64> ChatService::memberIds(qint64 chatId) {
    QList<qint64> ids;
    Statement st(ctx_.db,
                 "SELECT user_id FROM members WHERE chat_id = ? ORDER BY joined_at, user_id");
    st.bind(chatId);
    while (st.next()) ids << st.integer(0);
    return ids;
}

// Returns 0 when there is no other member. It is meant for dialogs: in a larger chat LIMIT 1 would
// pick just one of the others.
qint64 ChatService::dialogPeer(qint64 chatId, qint64 userId) {
    return ctx_.db
        .scalar("SELECT user_id FROM members WHERE chat_id = ? AND user_id <> ? LIMIT 1",
                {chatId, userId})
        .value_or(0);
}

QJsonObject ChatService::userWithRole(qint64 userId, const QString& role, qint64 viewerId) {
    QJsonObject user = userJson(ctx_, userId, viewerId);
    user.insert("role", role);
    return user;
}

// The viewer need not be a member, as when a channel is looked up by name. In that case myRole is
// left out, the unread count is 0 and the three flags are false.
QJsonObject ChatService::chatJson(qint64 chatId, qint64 viewerId) {
    Statement st(
        ctx_.db,
        "SELECT type, title, username, avatar_key, created_by, last_seq, pinned_seq, is_saved"
        " FROM chats WHERE id = ?");
    st.bind(chatId);
    if (!st.next()) throw notFound(QStringLiteral("no such chat"));
    const QString type = st.text(0);
    const qint64 lastSeq = st.integer(5);
    QJsonObject chat{{"id", idText(chatId)}, {"type", type}, {"title", st.text(1)}};

    QJsonArray members;
    Statement ms(ctx_.db,
                 "SELECT user_id, role, last_read_seq, pinned, muted, archived FROM members"
                 " WHERE chat_id = ? ORDER BY joined_at, user_id");
    ms.bind(chatId);
    qint64 myLastRead = 0;
    qint64 peerLastRead = 0;
    bool pinned = false, muted = false, archived = false;
    std::optional<QString> myRole;
    int count = 0;
    while (ms.next()) {
        ++count;
        const qint64 userId = ms.integer(0);
        members.append(userWithRole(userId, ms.text(1), viewerId));
        if (userId == viewerId) {
            myRole = ms.text(1);
            myLastRead = ms.integer(2);
            pinned = ms.integer(3) != 0;
            muted = ms.integer(4) != 0;
            archived = ms.integer(5) != 0;
        } else {
            // Takes the furthest position among the others. In a dialog that is the one peer, and
            // only dialogs output the value.
            peerLastRead = std::max(peerLastRead, ms.integer(2));
        }
    }
    if (st.integer(7) != 0) peerLastRead = myLastRead;  // saved messages: the only reader
    chat.insert("members", members);
    chat.insert("lastSeq", lastSeq);
    chat.insert("lastReadSeq", myLastRead);
    if (type == QLatin1String("dialog")) chat.insert("peerLastReadSeq", peerLastRead);
    // The viewer's own and deleted messages do not count. With last read at 5, an own message at
    // 6, a deleted one at 7 and another's at 8, the result is 1.
    const qint64 unread =
        myRole ? ctx_.db
                     .scalar(
                         "SELECT COUNT(*) FROM messages WHERE chat_id = ? AND seq > ? AND"
                         " sender_id <> ? AND deleted_at IS NULL",
                         {chatId, myLastRead, viewerId})
                     .value_or(0)
               : 0;
    chat.insert("unreadCount", unread);
    // The count covers all member rows, admins included.
    if (type == QLatin1String("channel")) chat.insert("subscriberCount", count);

    // Deleted messages are skipped, so the seq shown here can be lower than lastSeq, which still
    // counts them.
    const QList<StoredMessage> last =
        messages("WHERE chat_id = ? AND deleted_at IS NULL ORDER BY seq DESC LIMIT 1", {chatId});
    if (!last.isEmpty()) {
        const StoredMessage& m = last.first();
        chat.insert("lastMessage", QJsonObject{{"seq", m.seq},
                                               {"senderId", idText(m.senderId)},
                                               {"kind", m.kind},
                                               {"content", m.content},
                                               {"createdAt", isoTime(m.createdAt)}});
    }
    // Columns that are NULL are left out of the JSON instead of being sent as null.
    if (!st.isNull(6)) chat.insert("pinnedSeq", st.integer(6));
    if (!st.isNull(2)) chat.insert("username", st.text(2));
    if (myRole) chat.insert("myRole", *myRole);
    if (!st.isNull(4)) chat.insert("createdBy", idText(st.integer(4)));
    if (!st.isNull(3)) chat.insert("avatarKey", st.text(3));
    chat.insert("pinned", pinned);
    chat.insert("muted", muted);
    chat.insert("archived", archived);
    chat.insert("serverNow", ctx_.clock.serverNow());
    return chat;
}

// Expects a row selected with kMessageColumns.
StoredMessage ChatService::read(const Statement& st) {
    StoredMessage m;
    m.id = st.integer(0);
    m.chatId = st.integer(1);
    m.seq = st.integer(2);
    m.senderId = st.integer(3);
    m.kind = st.text(4);
    // Content that does not parse as a JSON object becomes an empty object and raises no error.
    m.content = QJsonDocument::fromJson(st.text(5).toUtf8()).object();
    m.clientMsgId = st.text(6);
    m.createdAt = st.integer(7);
    // NULL leaves the optional unset, which is how the rest of the code tells an unedited or
    // undeleted message.
    if (!st.isNull(8)) m.editedAt = st.integer(8);
    if (!st.isNull(9)) m.deletedAt = st.integer(9);
    m.updatedAt = st.integer(10);
    return m;
}

// sqlTail is appended to the SELECT as it is, so it must be fixed text with a ? for each value;
// the values are bound in the order given.
QList<StoredMessage> ChatService::messages(const char* sqlTail,
                                           std::initializer_list<QVariant> values) {
    const QByteArray sql = QByteArray(kMessageColumns) + sqlTail;
    Statement st(ctx_.db, sql.constData());
    for (const auto& v : values) st.bind(v);
    QList<StoredMessage> out;
    while (st.next()) out << read(st);
    return out;
}

std::optional<StoredMessage> ChatService::message(qint64 chatId, qint64 seq) {
    const auto found = messages("WHERE chat_id = ? AND seq = ?", {chatId, seq});
    if (found.isEmpty()) return std::nullopt;
    return found.first();
}

StoredMessage ChatService::requireMessage(qint64 chatId, qint64 seq) {
    auto m = message(chatId, seq);
    if (!m) throw notFound(QStringLiteral("no such message"));
    return *m;
}

QJsonArray ChatService::reactionSummary(qint64 messageId, qint64 viewerId, bool withMine) {
    QJsonArray out;
    // The comparison user_id = ? gives 1 or 0 per row, so its MAX is 1 if one of the group's
    // reactions is the viewer's. Reactions from users 2, 5 and 9 with viewer 5 give count 3 and
    // mine true. The emoji used first on the message comes first.
    Statement st(ctx_.db,
                 "SELECT emoji, COUNT(*), MAX(user_id = ?) FROM reactions WHERE message_id = ?"
                 " GROUP BY emoji ORDER BY MIN(created_at), emoji");
    st.bind(viewerId).bind(messageId);
    while (st.next()) {
        QJsonObject r{{"emoji", st.text(0)}, {"count", st.integer(1)}};
        if (withMine) r.insert("mine", st.integer(2) != 0);
        out.append(r);
    }
    return out;
}

// The stored content of a poll does not hold the votes, so options, counts and the viewer's
// choices are read fresh and merged into a copy; m itself stays unchanged.
QJsonObject ChatService::messageJson(const StoredMessage& m, qint64 viewerId) {
    QJsonObject content = m.content;
    // A deleted poll is output with its stored content only. For the others the poll row must
    // exist, since pollUpdate throws without it.
    if (m.kind == QLatin1String("poll") && !m.deletedAt) {
        const qint64 pollId = content.value("pollId").toString().toLongLong();
        const QJsonObject update = pollUpdate(pollId);
        QJsonArray options;
        Statement st(ctx_.db,
                     "SELECT o.id, o.idx, o.text, (SELECT COUNT(*) FROM poll_votes v WHERE "
                     "v.option_id = o.id)"
                     " FROM poll_options o WHERE o.poll_id = ? ORDER BY o.idx");
        st.bind(pollId);
        while (st.next()) {
            options.append(QJsonObject{{"id", idText(st.integer(0))},
                                       {"idx", st.integer(1)},
                                       {"text", st.text(2)},
                                       {"count", st.integer(3)}});
        }
        QJsonArray mine;
        Statement mv(ctx_.db,
                     "SELECT option_id FROM poll_votes WHERE poll_id = ? AND user_id = ? ORDER BY "
                     "option_id");
        mv.bind(pollId).bind(viewerId);
        while (mv.next()) mine.append(idText(mv.integer(0)));
        content.insert("options", options);
        content.insert("myOptionIds", mine);
        // Taken from pollUpdate, so a loaded message and a live update count voters in the same
        // way.
        content.insert("totalVoters", update.value("totalVoters"));
        if (update.contains("closedAt")) content.insert("closedAt", update.value("closedAt"));
    }
    QJsonObject out{{"id", idText(m.id)},
                    {"chatId", idText(m.chatId)},
                    {"seq", m.seq},
                    {"senderId", idText(m.senderId)},
                    {"kind", m.kind},
                    {"content", content},
                    {"createdAt", isoTime(m.createdAt)},
                    {"updatedAt", m.updatedAt}};
    if (!m.clientMsgId.isEmpty()) out.insert("clientMsgId", m.clientMsgId);
    if (m.editedAt) out.insert("editedAt", isoTime(*m.editedAt));
    if (m.deletedAt) out.insert("deletedAt", isoTime(*m.deletedAt));
    out.insert("reactions", reactionSummary(m.id, viewerId, true));
    // Same rule as the read-counts route: members other than the sender whose last_read_seq has
    // reached this message.
    out.insert("readCount",
               ctx_.db
                   .scalar("SELECT COUNT(*) FROM members WHERE chat_id = ? AND user_id <> ? AND"
                           " last_read_seq >= ?",
                           {m.chatId, m.senderId, m.seq})
                   .value_or(0));
    return out;
}

// Holds nothing that depends on a viewer, so one payload can go to all members; a viewer's own
// choices come only with messageJson.
QJsonObject ChatService::pollUpdate(qint64 pollId) {
    Statement st(ctx_.db, "SELECT closed_at FROM polls WHERE id = ?");
    st.bind(pollId);
    if (!st.next()) throw notFound(QStringLiteral("no such poll"));
    QJsonObject update{{"pollId", idText(pollId)}};
    if (!st.isNull(0)) update.insert("closedAt", isoTime(st.integer(0)));
    QJsonArray options;
    Statement os(ctx_.db,
                 "SELECT o.id, (SELECT COUNT(*) FROM poll_votes v WHERE v.option_id = o.id)"
                 " FROM poll_options o WHERE o.poll_id = ? ORDER BY o.idx");
    os.bind(pollId);
    while (os.next())
        options.append(QJsonObject{{"id", idText(os.integer(0))}, {"count", os.integer(1)}});
    update.insert("options", options);
    // Counts people, not votes. If one user picks two options and another picks one, the options
    // add up to 3 while totalVoters is 2.
    update.insert(
        "totalVoters",
        ctx_.db.scalar("SELECT COUNT(DISTINCT user_id) FROM poll_votes WHERE poll_id = ?", {pollId})
            .value_or(0));
    return update;
}

// Stores the message and returns it but sends nothing; the caller publishes it.
StoredMessage ChatService::insertMessage(qint64 chatId, qint64 senderId, const QString& kind,
                                         const QJsonObject& content, const QString& clientMsgId) {
    // The counter is raised first and then read back: with last_seq at 41 the new message gets 42.
    // Since it only goes up, the number of a deleted message is not given out again.
    ctx_.db.exec("UPDATE chats SET last_seq = last_seq + 1 WHERE id = ?", {chatId});
    const qint64 seq =
        ctx_.db.scalar("SELECT last_seq FROM chats WHERE id = ?", {chatId}).value_or(0);
    // One stamp serves as both creation and update time, so a new message also appears in
    // updated_after pages.
    const qint64 now = ctx_.clock.nextStamp();
    ctx_.db.exec(
        "INSERT INTO messages (chat_id, seq, sender_id, kind, content, plain_text, client_msg_id,"
        " created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {chatId, seq, senderId, kind,
         QString::fromUtf8(QJsonDocument(content).toJson(QJsonDocument::Compact)),
         plainTextOf(kind, content), clientMsgId.isEmpty() ? QVariant() : QVariant(clientMsgId),
         now, now});
    StoredMessage m;
    // Read right after the insert, before another insert can change it.
    m.id = ctx_.db.lastInsertId();
    m.chatId = chatId;
    m.seq = seq;
    m.senderId = senderId;
    m.kind = kind;
    m.content = content;
    m.clientMsgId = clientMsgId;
    m.createdAt = now;
    m.updatedAt = now;
    // The sender has read everything up to their own message.
    ctx_.db.exec(
        "UPDATE members SET last_read_seq = MAX(last_read_seq, ?) WHERE chat_id = ? AND user_id = "
        "?",
        {seq, chatId, senderId});
    return m;
}

void ChatService::publishMessage(const StoredMessage& message) {
    // Per-viewer fields of a new message are the same for everyone (no votes, no reactions yet).
    publishToMembers(message.chatId, QStringLiteral("message"),
                     QJsonObject{{"message", messageJson(message, 0)}});
}

void ChatService::systemMessage(qint64 chatId, qint64 actorId, const QString& event,
                                const QJsonObject& extra) {
    QJsonObject content{{"event", event}, {"actorId", idText(actorId)}};
    // A key in extra named "event" or "actorId" would replace the value set above.
    for (auto it = extra.begin(); it != extra.end(); ++it) content.insert(it.key(), it.value());
    publishMessage(insertMessage(chatId, actorId, QStringLiteral("system"), content));
}

// Takes the message's row id, not its seq. It only moves updated_at and tells no one, so callers
// publish the change themselves.
void ChatService::touchMessage(qint64 messageId) {
    ctx_.db.exec("UPDATE messages SET updated_at = ? WHERE id = ?",
                 {ctx_.clock.nextStamp(), messageId});
}

void ChatService::publishToMembers(qint64 chatId, const QString& type, const QJsonObject& payload) {
    // Recipients are read at this moment, so members added before the call are reached and those
    // already removed are not. Without a publish function nothing is sent.
    if (ctx_.publish) ctx_.publish(memberIds(chatId), type, payload);
}

}  // namespace veltro::server
