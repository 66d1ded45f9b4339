/*
 * Registers the HTTP handlers that create, list, change and delete chats, page and search their
 * messages, manage members and close polls. A typical handler parses the id, checks membership or
 * role through ChatService, validates the body, writes to the database and answers with JSON built
 * by ChatService for the requesting user. Creation and the multi-step edits write inside a
 * Transaction. Group changes also post a system message, which is sent to the members found in the
 * table at that moment, so its place among the member writes matters.
 */
#include "chats/chat_routes.h"

#include "accounts/users.h"
#include "chats/chat_service.h"
#include "http/api_error.h"
#include "http/json_fields.h"
#include "http/router.h"
#include "media/media_routes.h"
#include "server_context.h"

#include <QRegularExpression>

#include <algorithm>

namespace veltro::server {

namespace {
// A larger limit is cut to this instead of being refused: limit=500 returns at most 100 messages.
constexpr qint64 kMaxPage = 100;
// Number of sequence positions one read-counts request may span, both ends included.
constexpr qint64 kMaxReadCountRange = 1000;

// Turns user text into a "contains" pattern in which % and _ match themselves: 50%_a becomes
// %50\%\_a%. The query must say ESCAPE '\' for this to work. The backslash is replaced first,
// otherwise the backslashes added for % and _ would be doubled too.
QString likePattern(QString text) {
    text.replace(u'\\', QLatin1String("\\\\"))
        .replace(u'%', QLatin1String("\\%"))
        .replace(u'_', QLatin1String("\\_"));
    return u'%' + text + u'%';
}

// Returns 1 when the row was added and 0 when OR IGNORE skipped it, which lets callers tell a new
// member from a present one. An existing row keeps its role and join stamp.
qint64 addMember(ServerContext& ctx, qint64 chatId, qint64 userId, const QString& role) {
    ctx.db.exec(
        "INSERT OR IGNORE INTO members (chat_id, user_id, role, joined_at) VALUES (?, ?, ?, ?)",
        {chatId, userId, role, ctx.clock.nextStamp()});
    return ctx.db.changes();
}

// Inserts only the chat row and returns its id. The callers add the members in the same
// transaction, because a chat without members would pass no membership check. dialogKey is the
// lookup key that leads a repeated request back to the same dialog; groups and channels leave it
// unset.
qint64 createChat(ServerContext& ctx, const QString& type, const QString& title, qint64 creatorId,
                  const QVariant& username = {}, const QVariant& dialogKey = {},
                  bool saved = false) {
    ctx.db.exec(
        "INSERT INTO chats (type, title, username, created_by, created_at, is_saved, dialog_key)"
        " VALUES (?, ?, ?, ?, ?, ?, ?)",
        {type, title, username, creatorId, ctx.clock.nowMs(), saved, dialogKey});
    return ctx.db.lastInsertId();
}

// Keeps the order of the page; the viewer decides fields such as "mine" on reactions and the
// chosen poll options.
QJsonArray pageJson(ChatService& chats, const QList<StoredMessage>& page, qint64 viewerId) {
    QJsonArray out;
    for (const StoredMessage& m : page) out.append(chats.messageJson(m, viewerId));
    return out;
}

// Adds one direction only, so a new dialog calls it twice with the ids swapped. A contact that
// already exists is left alone.
void addContact(ServerContext& ctx, qint64 userId, qint64 contactId) {
    ctx.db.exec("INSERT OR IGNORE INTO contacts (user_id, contact_id) VALUES (?, ?)",
                {userId, contactId});
}
}  // namespace

void registerChatRoutes(Router& router, ServerContext& ctx, ChatService& chats) {
    router.add("GET", "/api/v1/chats", [&](HttpRequest& req) {
        QJsonArray list;
        // The comparison last_seq = 0 yields 0 for chats with messages and 1 for empty ones, so
        // empty chats come last. Within the first group the newest message decides, and the higher
        // chat id breaks ties.
        Statement st(
            ctx.db,
            "SELECT c.id FROM chats c JOIN members m ON m.chat_id = c.id WHERE m.user_id = ?"
            " ORDER BY c.last_seq = 0, (SELECT MAX(created_at) FROM messages WHERE chat_id = c.id) "
            "DESC,"
            " c.id DESC");
        st.bind(req.userId);
        // The ids are collected before any chat is rendered, so the list query has been read to
        // its end when chatJson starts its own queries.
        QList<qint64> ids;
        while (st.next()) ids << st.integer(0);
        for (qint64 id : ids) list.append(chats.chatJson(id, req.userId));
        return HttpResponse::json(list);
    });

    router.add("POST", "/api/v1/chats/saved", [&](HttpRequest& req) {
        // One key per user, for example saved:7, so repeated requests return the same chat. It is
        // stored as a dialog with a single member and the saved flag set.
        const QString key = QStringLiteral("saved:%1").arg(req.userId);
        auto id = ctx.db.scalar("SELECT id FROM chats WHERE dialog_key = ?", {key});
        if (!id) {
            Transaction tx(ctx.db);
            id = createChat(ctx, "dialog", QString(), req.userId, {}, key, true);
            addMember(ctx, *id, req.userId, "member");
            tx.commit();
        }
        return HttpResponse::json(chats.chatJson(*id, req.userId));
    });

    router.add("POST", "/api/v1/chats", [&](HttpRequest& req) {
        const QJsonObject body = req.jsonObject();
        const QString type = requireString(body, "type");
        if (type == QLatin1String("dialog")) {
            const qint64 peer = requireId(body, "userId");
            if (peer == req.userId)
                throw badRequest(QStringLiteral("use /chats/saved for yourself"));
            if (!userExists(ctx, peer)) throw notFound(QStringLiteral("no such user"));
            // The smaller id goes first, so both sides reach the same chat: users 9 and 4 give
            // dialog:4:9 whoever asks.
            const QString key = QStringLiteral("dialog:%1:%2")
                                    .arg(std::min(peer, req.userId))
                                    .arg(std::max(peer, req.userId));
            auto id = ctx.db.scalar("SELECT id FROM chats WHERE dialog_key = ?", {key});
            // Members and contacts are written only when the dialog is new; an existing one is
            // returned as it is.
            if (!id) {
                Transaction tx(ctx.db);
                id = createChat(ctx, "dialog", QString(), req.userId, {}, key);
                addMember(ctx, *id, req.userId, "member");
                addMember(ctx, *id, peer, "member");
                // Opening a dialog makes each user a contact of the other.
                addContact(ctx, req.userId, peer);
                addContact(ctx, peer, req.userId);
                tx.commit();
            }
            return HttpResponse::json(chats.chatJson(*id, req.userId));
        }
        if (type == QLatin1String("group")) {
            const QString title = requireString(body, "title").trimmed();
            if (title.isEmpty() || title.size() > 128)
                throw badRequest(QStringLiteral("title required"));
            QList<qint64> memberIds;
            for (const QJsonValue& v : requireArray(body, "memberIds")) {
                // requireId reads a named field of an object, so each array element is wrapped in
                // one to get the same check as a top-level id.
                const qint64 id = requireId(QJsonObject{{"memberIds", v}}, "memberIds");
                if (!userExists(ctx, id)) throw notFound(QStringLiteral("no such user"));
                // The creator and repeated ids are dropped: user 1 sending [1, 2, 2, 3] leaves 2
                // and 3. The creator must not stay in the list, since that row is added separately
                // as admin.
                if (id != req.userId && !memberIds.contains(id)) memberIds << id;
            }
            Transaction tx(ctx.db);
            const qint64 id = createChat(ctx, "group", title, req.userId);
            addMember(ctx, id, req.userId, "admin");
            for (qint64 member : memberIds) addMember(ctx, id, member, "member");
            // Comes after the members are added, because publishing reads the recipients from the
            // members table.
            chats.systemMessage(id, req.userId, "group_created", QJsonObject{{"title", title}});
            tx.commit();
            return HttpResponse::json(chats.chatJson(id, req.userId));
        }
        if (type == QLatin1String("channel")) {
            const QString title = requireString(body, "title").trimmed();
            if (title.isEmpty() || title.size() > 128)
                throw badRequest(QStringLiteral("title required"));
            // Stays unset when no username is given. Such a channel is left out of the search and
            // cannot be joined by an outsider.
            QVariant username;
            if (const auto given = optionalString(body, "username")) {
                // Stored trimmed and in lower case, so " News_1 " is kept as news_1. The lookup by
                // name lowers its argument too and relies on this.
                const QString name = given->trimmed().toLower();
                static const QRegularExpression pattern(QStringLiteral("^[a-z0-9_]{3,32}$"));
                if (!pattern.match(name).hasMatch()) {
                    throw badRequest(QStringLiteral("username: 3 to 32 of a-z, 0-9, _"));
                }
                // Checked against all chats, so a taken name is answered with 409 before anything
                // is written.
                if (ctx.db.scalar("SELECT 1 FROM chats WHERE username = ?", {name})) {
                    throw ApiError(409, QStringLiteral("conflict"),
                                   QStringLiteral("this @username is taken"));
                }
                username = name;
            }
            Transaction tx(ctx.db);
            // The creator starts as the only member and admin. Unlike a group, a new channel gets
            // no system message.
            const qint64 id = createChat(ctx, "channel", title, req.userId, username);
            addMember(ctx, id, req.userId, "admin");
            tx.commit();
            return HttpResponse::json(chats.chatJson(id, req.userId));
        }
        throw badRequest(QStringLiteral("type must be dialog, group or channel"));
    });

    router.add("GET", "/api/v1/chats/{}/messages", [&](HttpRequest& req) {
        const qint64 chatId = parseId(req.args[0], "chat");
        chats.requireMember(chatId, req.userId);
        const qint64 limit = req.queryInteger("limit", 50);
        if (limit < 1) throw badRequest(QStringLiteral("limit must be at least 1"));
        const qint64 capped = std::min(limit, kMaxPage);
        // The three parameters choose different orders and cursors, so at most one may be given.
        // With none, the before_seq branch below returns the newest page.
        const int modes = int(req.hasQuery("after_seq")) + int(req.hasQuery("before_seq")) +
                          int(req.hasQuery("updated_after"));
        if (modes > 1) {
            throw badRequest(QStringLiteral("give one of after_seq, before_seq, updated_after"));
        }
        QList<StoredMessage> page;
        if (req.hasQuery("after_seq")) {
            // Walks forward from a known message, oldest first; the given seq itself is not
            // included.
            page = chats.messages("WHERE chat_id = ? AND seq > ? ORDER BY seq ASC LIMIT ?",
                                  {chatId, req.queryInteger("after_seq", 0), capped});
        } else if (req.hasQuery("updated_after")) {
            // Ordered by change and not by position, so an old message that was touched lately,
            // such as a closed poll, shows up again for a client that is catching up.
            page = chats.messages(
                "WHERE chat_id = ? AND updated_at > ? ORDER BY updated_at ASC LIMIT ?",
                {chatId, req.queryInteger("updated_after", 0), capped});
        } else {
            // Without before_seq the bound is the largest qint64, which makes this the newest
            // page.
            const qint64 before =
                req.queryInteger("before_seq", std::numeric_limits<qint64>::max());
            // Descending order makes LIMIT keep the messages nearest the bound. With seq 1 to 10,
            // before_seq=8 and limit=3 this reads 7, 6, 5.
            page = chats.messages("WHERE chat_id = ? AND seq < ? ORDER BY seq DESC LIMIT ?",
                                  {chatId, before, capped});
            // Turned back to ascending, so the example is answered as 5, 6, 7 and matches the
            // order of the after_seq page.
            std::reverse(page.begin(), page.end());
        }
        return HttpResponse::json(pageJson(chats, page, req.userId));
    });

    router.add("GET", "/api/v1/chats/{}/messages/search", [&](HttpRequest& req) {
        const qint64 chatId = parseId(req.args[0], "chat");
        chats.requireMember(chatId, req.userId);
        const QString q = req.queryText("q").trimmed();
        // An empty query would become %% and match all text, so it is answered with no hits
        // instead.
        if (q.isEmpty()) return HttpResponse::json(QJsonArray{});
        // Searches the plain text stored when the message was inserted, skips deleted messages and
        // returns the newest hits first.
        const auto hits = chats.messages(
            "WHERE chat_id = ? AND deleted_at IS NULL AND plain_text LIKE ? ESCAPE '\\'"
            " ORDER BY seq DESC LIMIT 100",
            {chatId, likePattern(q)});
        return HttpResponse::json(pageJson(chats, hits, req.userId));
    });

    router.add("GET", "/api/v1/chats/{}/read-counts", [&](HttpRequest& req) {
        const qint64 chatId = parseId(req.args[0], "chat");
        chats.requireMember(chatId, req.userId);
        const qint64 from = req.queryInteger("fromSeq", 1);
        // Without toSeq the range is the single position fromSeq.
        const qint64 to = req.queryInteger("toSeq", from);
        // Both ends count, so 1 to 1000 passes with a difference of 999, while 1 to 1001 is
        // refused.
        if (to < from || to - from >= kMaxReadCountRange) {
            throw badRequest(
                QStringLiteral("fromSeq..toSeq must be an ascending range of at most 1000"));
        }
        QJsonObject counts;
        // A member has read a message when their last_read_seq has reached its seq; the sender is
        // not counted. The answer maps seq to count, and positions without a message are missing
        // from it.
        Statement st(
            ctx.db,
            "SELECT msg.seq, (SELECT COUNT(*) FROM members m WHERE m.chat_id = msg.chat_id AND"
            " m.user_id <> msg.sender_id AND m.last_read_seq >= msg.seq)"
            " FROM messages msg WHERE msg.chat_id = ? AND msg.seq BETWEEN ? AND ? ORDER BY "
            "msg.seq");
        st.bind(chatId).bind(from).bind(to);
        while (st.next()) counts.insert(QString::number(st.integer(0)), st.integer(1));
        return HttpResponse::json(counts);
    });

    router.add("PATCH", "/api/v1/chats/{}/state", [&](HttpRequest& req) {
        const qint64 chatId = parseId(req.args[0], "chat");
        chats.requireMember(chatId, req.userId);
        const QJsonObject body = req.jsonObject();
        Transaction tx(ctx.db);
        // A flag missing from the body keeps its value. The flags live in the member's own row, so
        // other members see no change.
        for (const char* flag : {"pinned", "muted", "archived"}) {
            if (!body.contains(QLatin1String(flag))) continue;
            // A column name cannot be bound as a parameter. It comes from the fixed list above and
            // not from the request.
            const QByteArray sql =
                QByteArray("UPDATE members SET ") + flag + " = ? WHERE chat_id = ? AND user_id = ?";
            ctx.db.exec(sql.constData(), {optionalBool(body, flag, false), chatId, req.userId});
        }
        tx.commit();
        return HttpResponse::ok();
    });

    router.add("PATCH", "/api/v1/chats/{}", [&](HttpRequest& req) {
        const qint64 chatId = parseId(req.args[0], "chat");
        // The comma operator runs the membership check first and keeps only the type, so an
        // outsider gets "no such chat" before anything about the chat is told.
        const QString type = (chats.requireMember(chatId, req.userId), chats.chatType(chatId));
        if (type == QLatin1String("dialog"))
            throw forbidden(QStringLiteral("a dialog has no title or photo"));
        chats.requireAdmin(chatId, req.userId);
        const QJsonObject body = req.jsonObject();
        Transaction tx(ctx.db);
        if (body.contains("title")) {
            const QString title = requireString(body, "title").trimmed();
            if (title.isEmpty() || title.size() > 128)
                throw badRequest(QStringLiteral("title required"));
            ctx.db.exec("UPDATE chats SET title = ? WHERE id = ?", {title, chatId});
            // Only groups announce the change in their history; a channel's title changes without
            // a message.
            if (type == QLatin1String("group")) {
                chats.systemMessage(chatId, req.userId, "title_changed",
                                    QJsonObject{{"title", title}});
            }
        }
        if (body.contains("avatarKey")) {
            const auto key = optionalString(body, "avatarKey");
            // A non-empty key goes through acceptedAttachment before it is stored. A missing value
            // or an empty string skips that and stores NULL below, which removes the photo.
            if (key && !key->isEmpty())
                acceptedAttachment(ctx, *key, req.userId, AttachmentUse::Own);
            ctx.db.exec("UPDATE chats SET avatar_key = ? WHERE id = ?",
                        {key && !key->isEmpty() ? QVariant(*key) : QVariant(), chatId});
            if (type == QLatin1String("group"))
                chats.systemMessage(chatId, req.userId, "avatar_changed");
        }
        tx.commit();
        return HttpResponse::json(chats.chatJson(chatId, req.userId));
    });

    router.add("DELETE", "/api/v1/chats/{}", [&](HttpRequest& req) {
        const qint64 chatId = parseId(req.args[0], "chat");
        const QString role = chats.requireMember(chatId, req.userId);
        // Either side may delete a dialog, for both of them; groups and channels need an admin.
        if (chats.chatType(chatId) != QLatin1String("dialog") && role != QLatin1String("admin")) {
            throw forbidden(QStringLiteral("only administrators may delete this chat"));
        }
        // Read before the delete, so the recipients of the event do not depend on what is left in
        // the members table afterwards.
        const QList<qint64> members = chats.memberIds(chatId);
        ctx.db.exec("DELETE FROM chats WHERE id = ?", {chatId});
        if (ctx.publish)
            ctx.publish(members, "chat_deleted", QJsonObject{{"chatId", idText(chatId)}});
        return HttpResponse::ok();
    });

    router.add("POST", "/api/v1/chats/{}/members", [&](HttpRequest& req) {
        const qint64 chatId = parseId(req.args[0], "chat");
        chats.requireMember(chatId, req.userId);
        // Dialogs keep their two members, and channels are joined through the subscribe route.
        if (chats.chatType(chatId) != QLatin1String("group")) {
            throw forbidden(QStringLiteral("members are added to groups only"));
        }
        chats.requireAdmin(chatId, req.userId);
        const qint64 userId = requireId(req.jsonObject(), "userId");
        if (!userExists(ctx, userId)) throw notFound(QStringLiteral("no such user"));
        Transaction tx(ctx.db);
        // Adding someone who is already a member changes no row, so no second "member_added"
        // message is posted and the request still succeeds.
        if (addMember(ctx, chatId, userId, "member") > 0) {
            chats.systemMessage(chatId, req.userId, "member_added",
                                QJsonObject{{"targetId", idText(userId)}});
        }
        tx.commit();
        return HttpResponse::ok();
    });

    router.add("DELETE", "/api/v1/chats/{}/members/{}", [&](HttpRequest& req) {
        const qint64 chatId = parseId(req.args[0], "chat");
        const qint64 userId = parseId(req.args[1], "member");
        chats.requireMember(chatId, req.userId);
        if (chats.chatType(chatId) != QLatin1String("group")) {
            throw forbidden(QStringLiteral("members are removed from groups only"));
        }
        // Members may take themselves out without being admin. Removing someone else needs an
        // admin, and the target must be a member who is not an admin.
        if (userId != req.userId) {
            chats.requireAdmin(chatId, req.userId);
            const auto target = chats.roleOf(chatId, userId);
            if (!target) throw notFound(QStringLiteral("not a member"));
            if (*target == QLatin1String("admin"))
                throw forbidden(QStringLiteral("administrators cannot be removed"));
        }
        Transaction tx(ctx.db);
        // The message is posted while the row still exists, so the person leaving or being removed
        // is among its recipients. After the delete they would not be.
        if (userId == req.userId) {
            chats.systemMessage(chatId, req.userId, "member_left");
        } else {
            chats.systemMessage(chatId, req.userId, "member_removed",
                                QJsonObject{{"targetId", idText(userId)}});
        }
        ctx.db.exec("DELETE FROM members WHERE chat_id = ? AND user_id = ?", {chatId, userId});
        tx.commit();
        return HttpResponse::ok();
    });

    router.add("GET", "/api/v1/channels/search", [&](HttpRequest& req) {
        const QString q = req.queryText("q").trimmed();
        QJsonArray hits;
        if (q.isEmpty()) return HttpResponse::json(hits);
        // Usernames are stored without the @, so @news has to be searched as news.
        const QString key = q.startsWith(u'@') ? q.mid(1) : q;
        // Channels without a username are left out. The text may match the title or the username,
        // so the same pattern is bound twice.
        Statement st(ctx.db,
                     "SELECT c.id, c.title, c.username, (SELECT COUNT(*) FROM members m WHERE "
                     "m.chat_id = c.id)"
                     " FROM chats c WHERE c.type = 'channel' AND c.username IS NOT NULL AND"
                     " (c.title LIKE ? ESCAPE '\\' OR c.username LIKE ? ESCAPE '\\') ORDER BY "
                     "c.title LIMIT 50");
        st.bind(likePattern(key)).bind(likePattern(key));
        while (st.next()) {
            hits.append(QJsonObject{{"id", idText(st.integer(0))},
                                    {"title", st.text(1)},
                                    {"username", st.text(2)},
                                    {"subscriberCount", st.integer(3)}});
        }
        return HttpResponse::json(hits);
    });

    router.add("GET", "/api/v1/channels/{}", [&](HttpRequest& req) {
        // Brings the argument to the stored form: " @News " becomes news. The @ can only be seen
        // at the front once the spaces are trimmed.
        QString name = req.args[0].trimmed().toLower();
        if (name.startsWith(u'@')) name.remove(0, 1);
        const auto id =
            ctx.db.scalar("SELECT id FROM chats WHERE type = 'channel' AND username = ?", {name});
        if (!id) throw notFound(QStringLiteral("no such channel"));
        // The requester need not be a member; chatJson then leaves out myRole and reports nothing
        // unread.
        return HttpResponse::json(chats.chatJson(*id, req.userId));
    });

    router.add("POST", "/api/v1/chats/{}/subscribe", [&](HttpRequest& req) {
        const qint64 chatId = parseId(req.args[0], "chat");
        Statement st(ctx.db, "SELECT type, username FROM chats WHERE id = ?");
        st.bind(chatId);
        // Only public channels (with a username) can be found and joined.
        if (!st.next() || st.text(0) != QLatin1String("channel"))
            throw notFound(QStringLiteral("no such channel"));
        // A channel without a username answers an outsider as if it did not exist. Someone who is
        // already a member passes.
        if (st.isNull(1) && !chats.roleOf(chatId, req.userId))
            throw notFound(QStringLiteral("no such channel"));
        // Subscribing again changes nothing, so an admin who calls this keeps the admin role.
        addMember(ctx, chatId, req.userId, "member");
        return HttpResponse::json(chats.chatJson(chatId, req.userId));
    });

    router.add("DELETE", "/api/v1/chats/{}/subscribe", [&](HttpRequest& req) {
        const qint64 chatId = parseId(req.args[0], "chat");
        chats.requireMember(chatId, req.userId);
        if (chats.chatType(chatId) != QLatin1String("channel"))
            throw notFound(QStringLiteral("no such channel"));
        // Only the requester's own row goes. Channels get no "member_left" message, unlike groups.
        ctx.db.exec("DELETE FROM members WHERE chat_id = ? AND user_id = ?", {chatId, req.userId});
        return HttpResponse::ok();
    });

    router.add("POST", "/api/v1/polls/{}/close", [&](HttpRequest& req) {
        const qint64 pollId = parseId(req.args[0], "poll");
        Statement st(ctx.db,
                     "SELECT chat_id, creator_id, message_id, closed_at FROM polls WHERE id = ?");
        st.bind(pollId);
        if (!st.next()) throw notFound(QStringLiteral("no such poll"));
        const qint64 chatId = st.integer(0);
        // Membership is checked before authorship, so an author who has left the chat can no
        // longer close the poll.
        const QString role = chats.requireMember(chatId, req.userId);
        if (st.integer(1) != req.userId && role != QLatin1String("admin")) {
            throw forbidden(QStringLiteral("only the author closes a poll"));
        }
        // Closing a closed poll succeeds without effect: the first closing time stays and no
        // second update is sent.
        if (st.isNull(3)) {
            ctx.db.exec("UPDATE polls SET closed_at = ? WHERE id = ?", {ctx.clock.nowMs(), pollId});
            // Moves the message's updated_at forward so that clients paging with updated_after
            // fetch the poll again; the event below reaches the connected ones.
            chats.touchMessage(st.integer(2));
            chats.publishToMembers(chatId, "poll_update", chats.pollUpdate(pollId));
        }
        return HttpResponse::ok();
    });
}

}  // namespace veltro::server
