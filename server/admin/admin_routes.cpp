/*
 * Serves the administration panel's HTTP routes, each behind a check that the caller is an
 * administrator. A handler first turns path arguments and query parameters into verified ids and a
 * checked page, then runs SQL directly on the context's database and shapes the rows into JSON.
 * The row-to-JSON helpers read columns by position, so a SELECT list and its helper must change
 * together. Failures are thrown as API errors. Resolving a report and broadcasting group their
 * writes in a transaction, since each touches several tables.
 */
#include "admin/admin_routes.h"

#include "accounts/users.h"
#include "chats/chat_service.h"
#include "http/api_error.h"
#include "http/json_fields.h"
#include "http/router.h"
#include "server_context.h"

#include <QJsonArray>
#include <QRandomGenerator>

namespace veltro::server {

namespace {
// 86,400,000 ms. The statistics subtract one or seven of these from the clock's millisecond time.
constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;
// Both the page size used when no limit is given and the largest one accepted. The error text in
// pageOf spells out the same 100, so change them together.
constexpr qint64 kMaxPage = 100;
// The service account is found by this username alone, so a different value here would make the
// next broadcast look for, or create, another account.
const QString kServiceUsername = QStringLiteral("veltro");

// The flag is read from the database on every request, so granting or withdrawing the right takes
// effect with the user's next call. A user id without a row counts as 0 and is refused.
void requireAdministrator(ServerContext& ctx, qint64 userId) {
    if (ctx.db.scalar("SELECT is_admin FROM users WHERE id = ?", {userId}).value_or(0) == 0)
        throw forbidden(QStringLiteral("administrators only"));
}

// The route, refused to anyone who is not an administrator.
Router::Handler adminOnly(ServerContext& ctx, Router::Handler handler) {
    // The check throws before the wrapped handler runs, so handlers may take an administrator for
    // granted. The context is held by reference and must outlive the returned handler.
    return [&ctx, handler = std::move(handler)](HttpRequest& req) {
        requireAdministrator(ctx, req.userId);
        return handler(req);
    };
}

// Values bind in the order given, which is also the order of ?1, ?2 in numbered queries. A query
// that yields no value counts as 0.
qint64 count(ServerContext& ctx, const char* sql, std::initializer_list<QVariant> values = {}) {
    return ctx.db.scalar(sql, values).value_or(0);
}

// A LIKE pattern that matches the text anywhere, its own wildcards taken literally.
QString containing(const QString& text) {
    // The backslash has to be doubled first: done last, it would also double the ones just put
    // before % and _. For example, 50%_a becomes %50\%\_a% with the outer wildcards. The pattern
    // only works with ESCAPE '\' in the query, which both list filters carry.
    QString escaped = text;
    escaped.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'%', QStringLiteral("\\%"))
        .replace(u'_', QStringLiteral("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

// One checked page of a list. An empty query means no filtering.
struct Page {
    QString query;
    qint64 limit;
    qint64 offset;
};

// Out-of-range values are refused rather than clamped: a limit of 0 or 101, or an offset of -1,
// throws a bad request. The search text is trimmed, so one made only of spaces lists everything.
Page pageOf(const HttpRequest& req) {
    const qint64 limit = req.queryInteger(QStringLiteral("limit"), kMaxPage);
    const qint64 offset = req.queryInteger(QStringLiteral("offset"), 0);
    if (limit < 1 || limit > kMaxPage || offset < 0)
        throw badRequest(QStringLiteral("limit: 1 to 100, offset: not negative"));
    return {req.queryText(QStringLiteral("q")).trimmed(), limit, offset};
}

// Tests for NULL before reading, since a NULL time read as a number could pass for a real date.
QJsonValue isoOrNull(const Statement& st, int column) {
    return st.isNull(column) ? QJsonValue(QJsonValue::Null)
                             : QJsonValue(isoTime(st.integer(column)));
}

// Keeps NULL and the empty string apart: NULL becomes JSON null, while an empty text stays an
// empty string.
QJsonValue textOrNull(const Statement& st, int column) {
    return st.isNull(column) ? QJsonValue(QJsonValue::Null) : QJsonValue(st.text(column));
}

// For columns where an empty string stands for "not set", such as the title that dialogWith stores
// for a dialog.
QJsonValue nonEmptyOrNull(const QString& text) {
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

// Throws for a malformed id as well as for one without a user, so the result can be passed
// straight into a statement.
qint64 requireUser(ServerContext& ctx, const QString& arg) {
    const qint64 id = parseId(arg, "user");
    if (!userExists(ctx, id)) throw notFound(QStringLiteral("no such user"));
    return id;
}

// Keeps administrators from deleting or banning themselves or changing their own rights. The unban
// route uses requireUser instead, so it has no such limit.
qint64 requireOtherUser(ServerContext& ctx, const HttpRequest& req) {
    const qint64 id = requireUser(ctx, req.args[0]);
    if (id == req.userId) throw badRequest(QStringLiteral("that is your own account"));
    return id;
}

// Only the presence of a row matters here; the selected 1 is never read.
qint64 requireChat(ServerContext& ctx, const QString& arg) {
    const qint64 id = parseId(arg, "chat");
    if (!ctx.db.scalar("SELECT 1 FROM chats WHERE id = ?", {id}))
        throw notFound(QStringLiteral("no such chat"));
    return id;
}

// The order of these twelve columns is what userJson reads as 0 to 11. Column 6 is 1 while
// last_seen_at is NULL, which is how a user who is online is stored; column 9 is the same field as
// a time. The text stops after FROM so that callers can append a filter, which must use the alias
// u.
constexpr const char* kUserColumns =
    "SELECT u.id, u.email, u.username, u.name, u.is_admin,"
    " EXISTS (SELECT 1 FROM bans b WHERE b.user_id = u.id), u.last_seen_at IS NULL,"
    " (SELECT COUNT(*) FROM members m WHERE m.user_id = u.id), u.created_at, u.last_seen_at,"
    " u.bio, (SELECT COUNT(*) FROM messages g WHERE g.sender_id = u.id AND g.deleted_at IS NULL)"
    " FROM users u";

// Unlike the function of the same name in accounts/users.h, this overload takes a row and no
// viewer, so the e-mail is included for every user. Since lastSeenAt comes from the column that
// decides online, it is null exactly when online is true.
QJsonObject userJson(const Statement& st) {
    return {{"id", idText(st.integer(0))},
            {"email", st.text(1)},
            {"username", st.text(2)},
            {"name", st.text(3)},
            {"isAdmin", st.integer(4) != 0},
            {"banned", st.integer(5) != 0},
            {"online", st.integer(6) != 0},
            {"chatCount", st.integer(7)},
            {"createdAt", isoTime(st.integer(8))},
            {"lastSeenAt", isoOrNull(st, 9)},
            {"bio", textOrNull(st, 10)},
            {"messageCount", st.integer(11)}};
}

// Read by chatJson as columns 0 to 6. Callers append their own WHERE, using the alias c. Deleted
// messages keep their rows, so the count has to exclude them.
constexpr const char* kChatColumns =
    "SELECT c.id, c.type, c.title, c.username, c.created_at,"
    " (SELECT COUNT(*) FROM members m WHERE m.chat_id = c.id),"
    " (SELECT COUNT(*) FROM messages g WHERE g.chat_id = c.id AND g.deleted_at IS NULL)"
    " FROM chats c";

// Title and username show "none" differently: an empty title becomes null, but a username does so
// only when the column is NULL.
QJsonObject chatJson(const Statement& st) {
    return {{"id", idText(st.integer(0))},         {"type", st.text(1)},
            {"title", nonEmptyOrNull(st.text(2))}, {"username", textOrNull(st, 3)},
            {"createdAt", isoTime(st.integer(4))}, {"membersCount", st.integer(5)},
            {"messagesCount", st.integer(6)}};
}

QJsonArray membersJson(ServerContext& ctx, qint64 chatId) {
    QJsonArray members;
    // Column 4 is 1 for the creator of a chat that isn't a dialog. If user 7 created a group,
    // their row reports "owner" whatever m.role holds, and the others report their stored role. In
    // a dialog the creator is just one of two sides, so the stored role is used for both. Sorting
    // by u.id settles equal join times.
    Statement st(
        ctx.db,
        "SELECT u.id, u.username, u.name, m.role, c.created_by = u.id AND c.type <> 'dialog'"
        " FROM members m JOIN users u ON u.id = m.user_id JOIN chats c ON c.id = m.chat_id"
        " WHERE m.chat_id = ? ORDER BY m.joined_at, u.id");
    st.bind(chatId);
    while (st.next()) {
        members.append(
            QJsonObject{{"id", idText(st.integer(0))},
                        {"username", st.text(1)},
                        {"name", st.text(2)},
                        {"role", st.integer(4) != 0 ? QStringLiteral("owner") : st.text(3)}});
    }
    return members;
}

// Expects the eleven columns of the reports route's SELECT, in that order. Target fields that
// don't apply are left out of the object, whereas a missing comment is sent as null.
QJsonObject reportJson(ServerContext& ctx, ChatService& chats, const Statement& st) {
    QJsonObject report{{"id", idText(st.integer(0))},    {"targetType", st.text(1)},
                       {"reason", st.text(2)},           {"reporterId", idText(st.integer(3))},
                       {"reporterUsername", st.text(4)}, {"comment", textOrNull(st, 8)},
                       {"status", st.text(9)},           {"createdAt", isoTime(st.integer(10))}};
    if (!st.isNull(5)) {
        const qint64 userId = st.integer(5);
        report.insert("targetUserId", idText(userId));
        // The name is looked up separately so that a report whose target account is gone still
        // appears, with the id but no username.
        Statement user(ctx.db, "SELECT username FROM users WHERE id = ?");
        user.bind(userId);
        if (user.next()) report.insert("targetUsername", user.text(0));
    }
    if (!st.isNull(6)) report.insert("targetChatId", idText(st.integer(6)));
    if (!st.isNull(7)) {
        const qint64 messageId = st.integer(7);
        report.insert("targetMessageId", idText(messageId));
        // The text is added only while the message still exists and isn't marked deleted.
        // Otherwise the report carries the id alone.
        const auto found = chats.messages("WHERE id = ?", {messageId});
        if (!found.isEmpty() && !found.first().deletedAt)
            report.insert("messageText", plainTextOf(found.first().kind, found.first().content));
    }
    return report;
}

void deleteChat(ServerContext& ctx, ChatService& chats, qint64 chatId) {
    // Read before the deletion, because the event must still reach the people who were in the
    // chat.
    const QList<qint64> members = chats.memberIds(chatId);
    ctx.db.exec("DELETE FROM chats WHERE id = ?", {chatId});
    // The publisher may be unset; the chat is then deleted without an event.
    if (ctx.publish) ctx.publish(members, "chat_deleted", QJsonObject{{"chatId", idText(chatId)}});
}

// Blanks the message but keeps its row, so it is still found by id and counted as deleted. Calling
// it again on a message already marked deleted changes nothing and sends no second event.
void deleteMessage(ServerContext& ctx, ChatService& chats, const StoredMessage& m) {
    if (m.deletedAt) return;
    // One stamp serves both columns and the event, so clients receive the same deletion time that
    // is stored.
    const qint64 now = ctx.clock.nextStamp();
    ctx.db.exec(
        "UPDATE messages SET content = '{}', plain_text = '', deleted_at = ?, updated_at = ?"
        " WHERE id = ?",
        {now, now, m.id});
    // The message row is updated, not removed, so its reactions need a statement of their own.
    ctx.db.exec("DELETE FROM reactions WHERE message_id = ?", {m.id});
    chats.publishToMembers(
        m.chatId, "message_deleted",
        QJsonObject{{"chatId", idText(m.chatId)}, {"seq", m.seq}, {"deletedAt", isoTime(now)}});
}

void ban(ServerContext& ctx, qint64 userId) {
    // An insert that conflicts with an existing ban is skipped without an error, and the earlier
    // row keeps its time.
    ctx.db.exec("INSERT OR IGNORE INTO bans (user_id, created_at) VALUES (?, ?)",
                {userId, ctx.clock.nowMs()});
}

// Removes what a report names (a message, or a chat; a reported user has no content of their
// own to remove) and, when asked, bans its author: the sender, the chat's creator, the user.
void resolveReport(ServerContext& ctx, ChatService& chats, qint64 reportId, const QString& action) {
    // Only open reports match, so resolving the same report a second time ends in 404 instead of
    // repeating the deletion or ban.
    Statement st(
        ctx.db,
        "SELECT target_type, target_user_id, target_chat_id, target_message_id FROM reports"
        " WHERE id = ? AND status = 'open'");
    st.bind(reportId);
    if (!st.next()) throw notFound(QStringLiteral("no such open report"));
    const QString type = st.text(0);
    // Starts as the reported user. For a message or chat report it is replaced below by the sender
    // or creator, if the target is still there.
    std::optional<qint64> author =
        st.isNull(1) ? std::nullopt : std::optional<qint64>(st.integer(1));
    const std::optional<qint64> chatId =
        st.isNull(2) ? std::nullopt : std::optional<qint64>(st.integer(2));
    const std::optional<qint64> messageId =
        st.isNull(3) ? std::nullopt : std::optional<qint64>(st.integer(3));

    // The content removal, the ban and the new status belong together and are committed as one.
    Transaction tx(ctx.db);
    if (action != QLatin1String("dismiss")) {
        if (type == QLatin1String("message") && messageId) {
            // A message that is already marked deleted still supplies its sender, so
            // delete_and_ban can ban them even though deleteMessage then does nothing.
            const auto found = chats.messages("WHERE id = ?", {*messageId});
            if (!found.isEmpty()) {
                author = found.first().senderId;
                deleteMessage(ctx, chats, found.first());
            }
        } else if (type == QLatin1String("chat") && chatId) {
            // The creator has to be read before the chat row is deleted. No value means the chat
            // is already gone, and the deletion is skipped.
            author = ctx.db.scalar("SELECT created_by FROM chats WHERE id = ?", {*chatId});
            if (author) deleteChat(ctx, chats, *chatId);
        }
        // The author's account may have been deleted since the report was made; the check avoids a
        // ban for a user who no longer exists.
        if (action == QLatin1String("delete_and_ban") && author && userExists(ctx, *author))
            ban(ctx, *author);
    }
    // Runs even if the target had vanished, so the report still leaves the open list.
    ctx.db.exec("UPDATE reports SET status = ? WHERE id = ?",
                {action == QLatin1String("dismiss") ? QStringLiteral("dismissed")
                                                    : QStringLiteral("resolved"),
                 reportId});
    tx.commit();
}

QString randomPassword() {
    // The 24 bytes are left uninitialised because the system generator overwrites them all; in hex
    // they make 48 characters.
    QByteArray bytes(24, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return QString::fromLatin1(bytes.toHex());
}

// The account announcements come from; made on the first broadcast, with a password nobody
// knows, so nobody signs in as it.
qint64 serviceAccount(ServerContext& ctx) {
    // Later broadcasts return here, so the account and its password are created only when the
    // username isn't found.
    if (auto id = ctx.db.scalar("SELECT id FROM users WHERE username = ?", {kServiceUsername}))
        return *id;
    return insertUser(ctx, QStringLiteral("service@veltro.invalid"), kServiceUsername,
                      randomPassword(), QStringLiteral("Veltro"));
}

qint64 dialogWith(ServerContext& ctx, qint64 serviceId, qint64 userId) {
    // Putting the smaller id first gives a pair one key whichever way round it is passed: ids 9
    // and 4, or 4 and 9, both give dialog:4:9.
    const QString key = QStringLiteral("dialog:%1:%2")
                            .arg(std::min(serviceId, userId))
                            .arg(std::max(serviceId, userId));
    if (auto id = ctx.db.scalar("SELECT id FROM chats WHERE dialog_key = ?", {key})) return *id;
    ctx.db.exec(
        "INSERT INTO chats (type, title, created_by, created_at, dialog_key)"
        " VALUES ('dialog', '', ?, ?, ?)",
        {serviceId, ctx.clock.nowMs(), key});
    // Must be read before the member inserts below, which would replace the last inserted id.
    const qint64 chatId = ctx.db.lastInsertId();
    for (qint64 member : {serviceId, userId}) {
        ctx.db.exec(
            "INSERT INTO members (chat_id, user_id, role, joined_at) VALUES (?, ?, 'member', ?)",
            {chatId, member, ctx.clock.nextStamp()});
    }
    return chatId;
}
}  // namespace

// Each {} in a path arrives in req.args, in order. The handlers hold the context and the chat
// service by reference, so both must live as long as the router can call them.
void registerAdminRoutes(Router& router, ServerContext& ctx, ChatService& chats) {
    router.add(
        "GET", "/api/v1/admin/stats", adminOnly(ctx, [&](HttpRequest&) {
            // Taken once, so the 24-hour and 7-day windows end at the same instant.
            const qint64 now = ctx.clock.nowMs();
            // Saved chats are left out, as in the chat list below.
            const auto chatsOf = [&](const char* type) {
                return count(ctx, "SELECT COUNT(*) FROM chats WHERE type = ? AND is_saved = 0",
                             {QString::fromLatin1(type)});
            };
            return HttpResponse::json(QJsonObject{
                {"usersTotal", count(ctx, "SELECT COUNT(*) FROM users")},
                {"onlineNow", count(ctx, "SELECT COUNT(*) FROM users WHERE last_seen_at IS NULL")},
                {"newUsers24h",
                 count(ctx, "SELECT COUNT(*) FROM users WHERE created_at >= ?", {now - kDayMs})},
                {"newUsers7d", count(ctx, "SELECT COUNT(*) FROM users WHERE created_at >= ?",
                                     {now - 7 * kDayMs})},
                {"chatsByType", QJsonObject{{"dialog", chatsOf("dialog")},
                                            {"group", chatsOf("group")},
                                            {"channel", chatsOf("channel")}}},
                {"messagesTotal",
                 count(ctx, "SELECT COUNT(*) FROM messages WHERE deleted_at IS NULL")},
                {"storageBytes",
                 count(ctx, "SELECT COALESCE(SUM(size), 0) FROM media WHERE completed = 1")},
            });
        }));

    router.add(
        "GET", "/api/v1/admin/users", adminOnly(ctx, [&](HttpRequest& req) {
            const Page page = pageOf(req);
            // Numbered parameters let one bound pattern serve three comparisons. With an empty ?1
            // the first condition is true for every row, so no user is filtered out.
            const char* filter =
                " WHERE ?1 = '' OR u.name LIKE ?2 ESCAPE '\\' OR u.username LIKE ?2 ESCAPE '\\'"
                " OR u.email LIKE ?2 ESCAPE '\\'";
            const QString pattern = containing(page.query);
            QJsonArray users;
            const QByteArray sql =
                QByteArray(kUserColumns) + filter + " ORDER BY u.id LIMIT ?3 OFFSET ?4";
            Statement st(ctx.db, sql.constData());
            st.bind(page.query).bind(pattern).bind(page.limit).bind(page.offset);
            while (st.next()) users.append(userJson(st));
            // Repeats the same filter without the page limits. With 250 matches, limit 100 and
            // offset 200, the response holds 50 users and a total of 250.
            const qint64 total =
                count(ctx, (QByteArray("SELECT COUNT(*) FROM users u") + filter).constData(),
                      {page.query, pattern});
            return HttpResponse::json(QJsonObject{{"users", users}, {"total", total}});
        }));

    router.add("DELETE", "/api/v1/admin/users/{}", adminOnly(ctx, [&](HttpRequest& req) {
                   const qint64 userId = requireOtherUser(ctx, req);
                   // Access tokens of the deleted account fail from here on, because
                   // TokenService::verifyAccess looks the user up each time.
                   ctx.db.exec("DELETE FROM users WHERE id = ?", {userId});
                   return HttpResponse::ok();
               }));

    router.add("POST", "/api/v1/admin/users/{}/admin", adminOnly(ctx, [&](HttpRequest& req) {
                   const qint64 userId = requireOtherUser(ctx, req);
                   const QJsonObject body = req.jsonObject();
                   // Only a JSON boolean is accepted; a missing value, 1 or "true" is refused
                   // before anything is written.
                   if (!body.value("value").isBool())
                       throw badRequest(QStringLiteral("value: true or false"));
                   ctx.db.exec("UPDATE users SET is_admin = ? WHERE id = ?",
                               {body.value("value").toBool(), userId});
                   return HttpResponse::ok();
               }));

    router.add("POST", "/api/v1/admin/users/{}/ban", adminOnly(ctx, [&](HttpRequest& req) {
                   ban(ctx, requireOtherUser(ctx, req));
                   return HttpResponse::ok();
               }));

    router.add("POST", "/api/v1/admin/users/{}/unban", adminOnly(ctx, [&](HttpRequest& req) {
                   // Lifting a ban that doesn't exist deletes no row and still answers ok.
                   ctx.db.exec("DELETE FROM bans WHERE user_id = ?",
                               {requireUser(ctx, req.args[0])});
                   return HttpResponse::ok();
               }));

    router.add("GET", "/api/v1/admin/chats", adminOnly(ctx, [&](HttpRequest& req) {
                   const Page page = pageOf(req);
                   // The parentheses matter: AND binds tighter than OR, so without them a username
                   // match would let saved chats into the list.
                   const char* filter =
                       " WHERE c.is_saved = 0 AND (?1 = '' OR c.title LIKE ?2 ESCAPE '\\'"
                       " OR c.username LIKE ?2 ESCAPE '\\')";
                   const QString pattern = containing(page.query);
                   QJsonArray list;
                   const QByteArray sql =
                       QByteArray(kChatColumns) + filter + " ORDER BY c.id LIMIT ?3 OFFSET ?4";
                   Statement st(ctx.db, sql.constData());
                   st.bind(page.query).bind(pattern).bind(page.limit).bind(page.offset);
                   while (st.next()) list.append(chatJson(st));
                   const qint64 total =
                       count(ctx, (QByteArray("SELECT COUNT(*) FROM chats c") + filter).constData(),
                             {page.query, pattern});
                   return HttpResponse::json(QJsonObject{{"chats", list}, {"total", total}});
               }));

    router.add("GET", "/api/v1/admin/chats/{}", adminOnly(ctx, [&](HttpRequest& req) {
                   const qint64 chatId = requireChat(ctx, req.args[0]);
                   const QByteArray sql = QByteArray(kChatColumns) + " WHERE c.id = ?";
                   Statement st(ctx.db, sql.constData());
                   st.bind(chatId);
                   // requireChat has already answered 404 for an unknown id, so a row is expected
                   // here.
                   st.next();
                   QJsonObject chat = chatJson(st);
                   chat.insert("members", membersJson(ctx, chatId));
                   return HttpResponse::json(chat);
               }));

    router.add("DELETE", "/api/v1/admin/chats/{}", adminOnly(ctx, [&](HttpRequest& req) {
                   deleteChat(ctx, chats, requireChat(ctx, req.args[0]));
                   return HttpResponse::ok();
               }));

    router.add(
        "GET", "/api/v1/admin/reports", adminOnly(ctx, [&](HttpRequest& req) {
            // Open reports are the default only when the parameter is absent. A given value is
            // used as it is, and one that matches no status produces an empty list.
            const QString status = req.hasQuery(QStringLiteral("status"))
                                       ? req.queryText(QStringLiteral("status"))
                                       : QStringLiteral("open");
            const Page page = pageOf(req);
            QJsonArray reports;
            // Column order is fixed by reportJson. The inner join needs the reporter's user row,
            // so a report without one isn't listed. Oldest reports come first, with the id
            // settling equal times.
            Statement st(
                ctx.db,
                "SELECT r.id, r.target_type, r.reason, r.reporter_id, u.username,"
                " r.target_user_id, r.target_chat_id, r.target_message_id, r.comment, r.status,"
                " r.created_at FROM reports r JOIN users u ON u.id = r.reporter_id"
                " WHERE r.status = ? ORDER BY r.created_at, r.id LIMIT ? OFFSET ?");
            st.bind(status).bind(page.limit).bind(page.offset);
            while (st.next()) reports.append(reportJson(ctx, chats, st));
            return HttpResponse::json(reports);
        }));

    router.add(
        "POST", "/api/v1/admin/reports/{}/resolve", adminOnly(ctx, [&](HttpRequest& req) {
            const qint64 reportId = parseId(req.args[0], "report");
            const QString action = requireString(req.jsonObject(), "action");
            // This check is essential, because resolveReport treats everything other than
            // "dismiss" as a request to delete. A misspelt "Dismiss" must stop here.
            static const QStringList actions{"dismiss", "delete", "delete_and_ban"};
            if (!actions.contains(action))
                throw badRequest(QStringLiteral("action: dismiss, delete or delete_and_ban"));
            resolveReport(ctx, chats, reportId, action);
            return HttpResponse::ok();
        }));

    router.add(
        "POST", "/api/v1/admin/broadcast", adminOnly(ctx, [&](HttpRequest& req) {
            const QString text = requireString(req.jsonObject(), "text").trimmed();
            // Measured after trimming and in UTF-16 units, so an emoji outside the basic plane
            // counts as two.
            if (text.isEmpty() || text.size() > 4096)
                throw badRequest(QStringLiteral("text: 1 to 4096 characters"));
            // Declared outside the transaction's block so that the messages are still at hand once
            // it has been committed.
            QList<StoredMessage> sent;
            {
                Transaction tx(ctx.db);
                const qint64 serviceId = serviceAccount(ctx);
                // Collected in full before the loop starts writing chats and messages. The service
                // account is excluded, so it doesn't write to itself.
                QList<qint64> recipients;
                Statement st(ctx.db, "SELECT id FROM users WHERE id <> ? ORDER BY id");
                st.bind(serviceId);
                while (st.next()) recipients << st.integer(0);
                for (qint64 userId : recipients) {
                    sent << chats.insertMessage(dialogWith(ctx, serviceId, userId), serviceId,
                                                QStringLiteral("text"),
                                                QJsonObject{{"text", text}});
                }
                tx.commit();
            }
            // Published only after the commit, so no client hears of a message that isn't stored
            // yet.
            for (const StoredMessage& message : sent) chats.publishMessage(message);
            return HttpResponse::json(QJsonObject{{"delivered", static_cast<qint64>(sent.size())}});
        }));
}

}  // namespace veltro::server
