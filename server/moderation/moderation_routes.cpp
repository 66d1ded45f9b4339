/*
 * Keeps users' blocks and reports in the database and decides whether a sender's message is
 * refused. registerModerationRoutes creates the tables and then adds handlers that check the
 * request through the small helpers above it, which throw an API error to stop a request before
 * anything is written. The blocks written by these handlers are read back by
 * refuseUnwelcomeSender, which also consults the bans table; nothing here inserts a ban. The
 * handlers capture the context and the chat service by reference, so both must outlive the router.
 */
#include "moderation/moderation_routes.h"

#include "accounts/users.h"
#include "chats/chat_service.h"
#include "http/api_error.h"
#include "http/json_fields.h"
#include "http/router.h"
#include "server_context.h"

#include <QJsonArray>

namespace veltro::server {

namespace {
// user_id is the one who blocks and blocked_id the one blocked, so a block works in one direction.
// The primary key allows one row per pair, which is what INSERT OR IGNORE relies on.
constexpr const char* kBlocksTable = R"sql(
CREATE TABLE IF NOT EXISTS blocks (
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    blocked_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    created_at INTEGER NOT NULL,
    PRIMARY KEY (user_id, blocked_id)
)
)sql";
// The target columns carry no foreign key, unlike reporter_id, so a report does not depend on its
// target still existing.
constexpr const char* kReportsTable = R"sql(
CREATE TABLE IF NOT EXISTS reports (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    reporter_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    target_type TEXT NOT NULL,
    target_user_id INTEGER,
    target_chat_id INTEGER,
    target_message_id INTEGER,
    reason TEXT NOT NULL,
    comment TEXT,
    status TEXT NOT NULL DEFAULT 'open',
    created_at INTEGER NOT NULL
)
)sql";

// The users an administrator banned; they may no longer write.
constexpr const char* kBansTable = R"sql(
CREATE TABLE IF NOT EXISTS bans (
    user_id INTEGER PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
    created_at INTEGER NOT NULL
)
)sql";

// Compared with QString::size(), which counts UTF-16 units: a character outside the basic plane,
// such as most emoji, counts as two.
constexpr int kMaxCommentLength = 1000;

const QStringList& targetTypes() {
    static const QStringList types{"user", "message", "chat"};
    return types;
}

const QStringList& reasonCodes() {
    static const QStringList codes{"spam", "abuse", "csam", "violence", "other"};
    return codes;
}

// The comparison is case-sensitive: "Spam" as a reason is answered with 400 and the list of
// accepted values.
QString requireOneOf(const QJsonObject& body, const QString& key, const QStringList& allowed) {
    const QString value = requireString(body, key);
    if (!allowed.contains(value)) {
        throw badRequest(QStringLiteral("%1: one of %2").arg(key, allowed.join(", ")));
    }
    return value;
}

// Existence is checked first, so an unknown id gives 404 and the caller's own id gives 400. The id
// is returned so that the check can wrap the parsing of it.
qint64 requireOtherUser(ServerContext& ctx, qint64 userId, qint64 callerId) {
    if (!userExists(ctx, userId)) throw notFound(QStringLiteral("no such user"));
    if (userId == callerId) throw badRequest(QStringLiteral("that is your own account"));
    return userId;
}

// Reads columns by position: id, username, name, avatar_key. A query that feeds it must select
// them in this order; avatarKey is left out when the column is NULL.
QJsonObject blockedUserJson(const Statement& st) {
    QJsonObject user{{"id", idText(st.integer(0))}, {"username", st.text(1)}, {"name", st.text(2)}};
    if (!st.isNull(3)) user.insert("avatarKey", st.text(3));
    return user;
}

// A chat the caller may report: one they are in, or a public channel.
void requireReportableChat(ServerContext& ctx, ChatService& chats, qint64 chatId, qint64 callerId) {
    if (chats.roleOf(chatId, callerId)) return;
    if (ctx.db.scalar(
            "SELECT 1 FROM chats WHERE id = ? AND type = 'channel' AND username IS NOT NULL",
            {chatId})) {
        return;
    }
    // The same 404 answers a chat that does not exist and one the caller may not see, so the reply
    // does not tell them apart.
    throw notFound(QStringLiteral("no such chat"));
}

// A message of a chat the caller is in; the server finds the chat itself.
void requireReportableMessage(ServerContext& ctx, ChatService& chats, qint64 messageId,
                              qint64 callerId) {
    const std::optional<qint64> chatId =
        ctx.db.scalar("SELECT chat_id FROM messages WHERE id = ?", {messageId});
    if (!chatId) throw notFound(QStringLiteral("no such message"));
    // The result is not used, so a refusal has to come as an exception from requireMember. The
    // exception for public channels in requireReportableChat does not apply here.
    chats.requireMember(*chatId, callerId);
}

// The id under `key` when the body has one; a null counts as none.
std::optional<qint64> optionalId(const QJsonObject& body, const QString& key) {
    if (!body.contains(key) || body.value(key).isNull()) return std::nullopt;
    return requireId(body, key);
}

// An invalid QVariant is bound as SQL NULL, so an id that was not given is stored as NULL and not
// as 0.
QVariant nullable(const std::optional<qint64>& id) {
    return id ? QVariant(*id) : QVariant();
}
}  // namespace

void registerModerationRoutes(Router& router, ServerContext& ctx, ChatService& chats) {
    // IF NOT EXISTS in each statement lets a start on an existing database file keep its rows.
    ctx.db.exec(kBlocksTable);
    ctx.db.exec(kReportsTable);
    ctx.db.exec(kBansTable);

    router.add("POST", "/api/v1/blocks", [&](HttpRequest& req) {
        const qint64 blockedId =
            requireOtherUser(ctx, requireId(req.jsonObject(), "userId"), req.userId);
        // Blocking again keeps the first block.
        ctx.db.exec(
            "INSERT OR IGNORE INTO blocks (user_id, blocked_id, created_at) VALUES (?, ?, ?)",
            {req.userId, blockedId, ctx.clock.nowMs()});
        return HttpResponse::ok();
    });

    router.add("DELETE", "/api/v1/blocks/{}", [&](HttpRequest& req) {
        const qint64 blockedId = parseId(req.args[0], "user");
        // Only existence is checked here, so the caller's own id passes and deletes nothing,
        // whereas POST refuses it.
        if (!userExists(ctx, blockedId)) throw notFound(QStringLiteral("no such user"));
        // Unblocking someone who is not blocked leaves them so: a repeated tap is no error.
        ctx.db.exec("DELETE FROM blocks WHERE user_id = ? AND blocked_id = ?",
                    {req.userId, blockedId});
        return HttpResponse::ok();
    });

    router.add("GET", "/api/v1/blocks", [&](HttpRequest& req) {
        QJsonArray blocked;
        // Newest block first. Two blocks made in the same millisecond have equal created_at, and
        // rowid then puts the later insert first.
        Statement st(ctx.db,
                     "SELECT u.id, u.username, u.name, u.avatar_key FROM blocks b"
                     " JOIN users u ON u.id = b.blocked_id WHERE b.user_id = ?"
                     " ORDER BY b.created_at DESC, b.rowid DESC");
        st.bind(req.userId);
        while (st.next()) blocked.append(blockedUserJson(st));
        return HttpResponse::json(blocked);
    });

    router.add("POST", "/api/v1/reports", [&](HttpRequest& req) {
        const QJsonObject body = req.jsonObject();
        const QString targetType = requireOneOf(body, "targetType", targetTypes());
        const QString reason = requireOneOf(body, "reason", reasonCodes());
        const std::optional<qint64> userId = optionalId(body, "targetUserId");
        const std::optional<qint64> chatId = optionalId(body, "targetChatId");
        const std::optional<qint64> messageId = optionalId(body, "targetMessageId");
        // Trimmed before the length check, so surrounding blanks do not count towards the limit. A
        // missing comment and one of blanks only both end up empty and are stored as NULL.
        const QString comment = optionalString(body, "comment").value_or(QString()).trimmed();
        if (comment.size() > kMaxCommentLength) {
            throw badRequest(
                QStringLiteral("comment: at most %1 characters").arg(kMaxCommentLength));
        }
        // The id of what the type names is required; the others may come along.
        const bool targetGiven = targetType == "user"      ? userId.has_value()
                                 : targetType == "message" ? messageId.has_value()
                                                           : chatId.has_value();
        // For example, targetType "message" with only targetChatId gives 400, because the chat id
        // does not say which message is meant.
        if (!targetGiven) throw badRequest(QStringLiteral("no id of the reported ") + targetType);
        // Each id that was sent is checked, not just the one the type names: a report of a user
        // that also carries a chat the caller cannot see fails as a whole, and nothing is stored.
        if (userId) requireOtherUser(ctx, *userId, req.userId);
        if (chatId) requireReportableChat(ctx, chats, *chatId, req.userId);
        if (messageId) requireReportableMessage(ctx, chats, *messageId, req.userId);
        // status is not listed, so a new report takes the column's default, 'open'.
        ctx.db.exec(
            "INSERT INTO reports (reporter_id, target_type, target_user_id, target_chat_id,"
            " target_message_id, reason, comment, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            {req.userId, targetType, nullable(userId), nullable(chatId), nullable(messageId),
             reason, comment.isEmpty() ? QVariant() : QVariant(comment), ctx.clock.nowMs()});
        // Read straight after the INSERT; another insert in between would change the id that is
        // returned.
        return HttpResponse::json(QJsonObject{{"id", idText(ctx.db.lastInsertId())}}, 201);
    });
}

void refuseUnwelcomeSender(ServerContext& ctx, ChatService& chats, qint64 chatId, qint64 senderId) {
    // The ban comes first and holds for every chat type, while blocks matter only in dialogs: a
    // blocked user can still write to a group both are in.
    if (ctx.db.scalar("SELECT 1 FROM bans WHERE user_id = ?", {senderId}))
        throw ApiError(403, QStringLiteral("banned"), QStringLiteral("this account is banned"));
    if (chats.chatType(chatId) != QLatin1String("dialog")) return;
    const qint64 peer = chats.dialogPeer(chatId, senderId);
    // Looks for the peer's block of the sender, not the reverse. If 7 blocked 9, the row is (7,
    // 9): a message from 9 is refused, while one from 7 looks for (9, 7) and passes. A peer of 0
    // skips the lookup.
    if (peer && ctx.db.scalar("SELECT 1 FROM blocks WHERE user_id = ? AND blocked_id = ?",
                              {peer, senderId})) {
        throw ApiError(403, QStringLiteral("blocked"),
                       QStringLiteral("this user does not accept your messages"));
    }
}

}  // namespace veltro::server
