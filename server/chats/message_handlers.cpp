/*
 * Handles the WebSocket requests that act on messages: sending, editing, deleting, reacting,
 * pinning, voting, live locations, read markers, presence and typing. A handler that changes
 * something reads its payload, checks the user's rights through ChatService, writes to the
 * database and then publishes the change to the chat's members. A refusal is thrown, so it leaves
 * before anything is published. Where several rows must agree, they are written in one transaction
 * and the event follows the commit.
 */
#include "chats/message_handlers.h"

#include "chats/chat_service.h"
#include "chats/message_content.h"
#include "http/api_error.h"
#include "http/json_fields.h"
#include "moderation/moderation_routes.h"
#include "server_context.h"
#include "ws/ws_hub.h"

#include <QJsonDocument>

namespace veltro::server {

namespace {
// Built from the stored message alone, so a repeated send gets the same seq, id and time as the
// first. The clientMsgId lets the client match the answer to its own pending message.
QJsonObject ackPayload(const StoredMessage& m) {
    return QJsonObject{{"clientMsgId", m.clientMsgId},
                       {"seq", m.seq},
                       {"messageId", idText(m.id)},
                       {"createdAt", isoTime(m.createdAt)},
                       {"chatId", idText(m.chatId)}};
}

QString compact(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Sets only the lower bound. Above it, mark_read clamps to the chat's last seq and the other
// handlers look the message up with requireMessage.
qint64 requireSeq(const QJsonObject& payload) {
    const qint64 seq = requireInteger(payload, "seq");
    if (seq < 0) throw badRequest(QStringLiteral("seq must not be negative"));
    return seq;
}

// The limit leaves room for emoji built from several code points, such as families or skin tones,
// which take many UTF-16 units.
QString requireEmoji(const QJsonObject& payload) {
    const QString emoji = requireString(payload, "emoji");
    if (emoji.isEmpty() || emoji.size() > 32) throw badRequest(QStringLiteral("emoji required"));
    return emoji;
}

WsReply ack() {
    return WsReply{};
}
}  // namespace

// The handlers run long after this function has returned and hold ctx and chats by reference, so
// both must outlive the hub.
void registerMessageHandlers(WsHub& hub, ServerContext& ctx, ChatService& chats) {
    hub.addHandler(
        "send_message", [&](qint64 userId, const QJsonObject& p) -> std::optional<WsReply> {
            const qint64 chatId = requireId(p, "chatId");
            const QString clientMsgId = requireString(p, "clientMsgId");
            if (clientMsgId.isEmpty() || clientMsgId.size() > 128)
                throw badRequest(QStringLiteral("clientMsgId required"));
            const QString kind = requireString(p, "kind");
            const QJsonObject given = requireObject(p, "content");

            // A repeat stores nothing and answers the first acknowledgement again.
            const auto earlier =
                chats.messages("WHERE sender_id = ? AND client_msg_id = ?", {userId, clientMsgId});
            // This comes before the rights checks, so a client that lost the first answer still
            // gets it after leaving the chat. The search is by sender and not by chat, so a
            // clientMsgId must be unique across all chats of a sender.
            if (!earlier.isEmpty()) return WsReply{"message_ack", ackPayload(earlier.first())};

            chats.requireCanPost(chatId, userId);
            refuseUnwelcomeSender(ctx, chats, chatId, userId);
            // From here to the commit the poll, its options, the message and the link between them
            // belong together; content that checkedContent refuses throws before anything is
            // committed.
            Transaction tx(ctx.db);
            QJsonObject content =
                checkedContent(ctx, chatId, userId, kind, given, ctx.clock.nowMs());
            qint64 pollId = 0;
            // Poll and message refer to each other. The poll row comes first because the content
            // needs its id, and message_id is filled in once the message has one.
            if (kind == QLatin1String("poll")) {
                ctx.db.exec(
                    "INSERT INTO polls (chat_id, creator_id, multi, anonymous) VALUES (?, ?, ?, ?)",
                    {chatId, userId, content.value("multi").toBool(),
                     content.value("anonymous").toBool()});
                pollId = ctx.db.lastInsertId();
                int idx = 0;
                // idx keeps the sender's order from 0: "Yes", "No" become 0 and 1.
                for (const QJsonValue& option : content.value("options").toArray()) {
                    ctx.db.exec("INSERT INTO poll_options (poll_id, idx, text) VALUES (?, ?, ?)",
                                {pollId, idx++, option.toString().trimmed()});
                }
                content.insert("pollId", idText(pollId));
            }
            const StoredMessage message =
                chats.insertMessage(chatId, userId, kind, content, clientMsgId);
            if (pollId)
                ctx.db.exec("UPDATE polls SET message_id = ? WHERE id = ?", {message.id, pollId});
            tx.commit();
            // Published after the commit, so a member who reacts to the event at once finds the
            // message stored.
            chats.publishMessage(message);
            return WsReply{"message_ack", ackPayload(message)};
        });

    hub.addHandler("mark_read", [&](qint64 userId, const QJsonObject& p) -> std::optional<WsReply> {
        const qint64 chatId = requireId(p, "chatId");
        const qint64 seq = requireSeq(p);
        chats.requireMember(chatId, userId);
        const qint64 last =
            ctx.db.scalar("SELECT last_seq FROM chats WHERE id = ?", {chatId}).value_or(0);
        // A client cannot read ahead: seq 50 in a chat whose last seq is 42 marks 42.
        const qint64 target = std::min(seq, last);
        // The last condition lets the marker move only forward, so a late request from another
        // device cannot make read messages unread.
        ctx.db.exec(
            "UPDATE members SET last_read_seq = ? WHERE chat_id = ? AND user_id = ? AND "
            "last_read_seq < ?",
            {target, chatId, userId, target});
        // No changed row means the marker was already there or further on, so nothing is
        // published. changes() speaks of the latest statement, so no other write may come between.
        if (ctx.db.changes() > 0) {
            chats.publishToMembers(
                chatId, "read",
                QJsonObject{
                    {"chatId", idText(chatId)}, {"userId", idText(userId)}, {"seq", target}});
        }
        return ack();
    });

    hub.addHandler("get_presence", [&](qint64, const QJsonObject& p) -> std::optional<WsReply> {
        QJsonArray presences;
        // Ids must be texts. Numbers, malformed texts and unknown users are skipped without an
        // error, so the answer can be shorter than the request.
        for (const QJsonValue& v : requireArray(p, "userIds")) {
            bool ok = false;
            const qint64 id = v.toString().toLongLong(&ok);
            if (!ok) continue;
            Statement st(ctx.db, "SELECT last_seen_at FROM users WHERE id = ?");
            st.bind(id);
            if (!st.next()) continue;
            // A NULL last_seen_at stands for a user who is online now; lastSeenAt is then sent as
            // null.
            QJsonObject presence{{"userId", idText(id)}, {"online", st.isNull(0)}};
            presence.insert("lastSeenAt", st.isNull(0) ? QJsonValue(QJsonValue::Null)
                                                       : QJsonValue(isoTime(st.integer(0))));
            presences.append(presence);
        }
        return WsReply{"presence", QJsonObject{{"presences", presences}}};
    });

    hub.addHandler(
        "edit_message", [&](qint64 userId, const QJsonObject& p) -> std::optional<WsReply> {
            const qint64 chatId = requireId(p, "chatId");
            const qint64 seq = requireSeq(p);
            const QString text = requireString(requireObject(p, "content"), "text");
            chats.requireMember(chatId, userId);
            StoredMessage m = chats.requireMessage(chatId, seq);
            // Being an administrator does not help here, unlike in delete_message: nobody changes
            // another user's words.
            if (m.senderId != userId)
                throw forbidden(QStringLiteral("only the author edits a message"));
            if (m.deletedAt) throw notFound(QStringLiteral("the message is deleted"));
            // Picks the one field that can change: "text" of a text message, "caption" of one with
            // an attachment. Voice messages, locations, polls and system messages leave the key
            // empty and are refused.
            const QString key =
                m.kind == QLatin1String("text") ? QStringLiteral("text")
                : m.content.contains("attachmentId") && m.kind != QLatin1String("voice")
                    ? QStringLiteral("caption")
                    : QString();
            if (key.isEmpty()) throw badRequest(QStringLiteral("this message cannot be edited"));
            // Only a text message must keep some text; a caption may be edited to nothing.
            if (key == QLatin1String("text") && text.trimmed().isEmpty())
                throw badRequest(QStringLiteral("empty text"));
            if (text.size() > (key == QLatin1String("text") ? kMaxMessageText : kMaxCaption)) {
                throw badRequest(QStringLiteral("%1 too long").arg(key));
            }
            // Replaces this one field and keeps the rest of the content, such as the attachment,
            // the reply and the forward origin.
            m.content.insert(key, text);
            const qint64 now = ctx.clock.nextStamp();
            // plain_text repeats the words held in content, so both have to change in the same
            // statement.
            ctx.db.exec(
                "UPDATE messages SET content = ?, plain_text = ?, edited_at = ?, "
                "updated_at = ? WHERE id = ?",
                {compact(m.content), text, now, now, m.id});
            // The new words travel under "text" even when a caption was edited.
            chats.publishToMembers(chatId, "message_edited",
                                   QJsonObject{{"chatId", idText(chatId)},
                                               {"seq", seq},
                                               {"content", QJsonObject{{"text", text}}},
                                               {"editedAt", isoTime(now)}});
            return ack();
        });

    hub.addHandler(
        "delete_message", [&](qint64 userId, const QJsonObject& p) -> std::optional<WsReply> {
            const qint64 chatId = requireId(p, "chatId");
            const qint64 seq = requireSeq(p);
            const QString role = chats.requireMember(chatId, userId);
            const StoredMessage m = chats.requireMessage(chatId, seq);
            // The admin role counts in groups and channels only; in a dialog each side deletes
            // just its own messages.
            const bool admin =
                role == QLatin1String("admin") && chats.chatType(chatId) != QLatin1String("dialog");
            if (m.senderId != userId && !admin) throw forbidden(QStringLiteral("not your message"));
            // Deleting twice succeeds without a second event and keeps the first deletion time.
            if (m.deletedAt) return ack();
            const qint64 now = ctx.clock.nextStamp();
            // The row stays with its seq and sender while its words are wiped, so replies and pins
            // that name the seq still find a row.
            ctx.db.exec(
                "UPDATE messages SET content = '{}', plain_text = '', deleted_at = ?, updated_at = "
                "? WHERE id = ?",
                {now, now, m.id});
            ctx.db.exec("DELETE FROM reactions WHERE message_id = ?", {m.id});
            chats.publishToMembers(
                chatId, "message_deleted",
                QJsonObject{{"chatId", idText(chatId)}, {"seq", seq}, {"deletedAt", isoTime(now)}});
            return ack();
        });

    // Shared by set_reaction and remove_reaction. Both handlers copy this lambda, since the local
    // one is gone once registration ends.
    auto reactionChange = [&](qint64 userId, const QJsonObject& p, bool set) {
        const qint64 chatId = requireId(p, "chatId");
        const qint64 seq = requireSeq(p);
        const QString emoji = requireEmoji(p);
        chats.requireMember(chatId, userId);
        const StoredMessage m = chats.requireMessage(chatId, seq);
        if (m.deletedAt) throw notFound(QStringLiteral("the message is deleted"));
        if (set) {
            // One reaction per user: a new one replaces the previous.
            ctx.db.exec(
                "INSERT OR REPLACE INTO reactions (message_id, user_id, emoji, created_at) VALUES "
                "(?, ?, ?, ?)",
                {m.id, userId, emoji, ctx.clock.nextStamp()});
        } else {
            // The emoji must match: if the user has since switched to another reaction, a late
            // removal of the old one deletes nothing.
            ctx.db.exec("DELETE FROM reactions WHERE message_id = ? AND user_id = ? AND emoji = ?",
                        {m.id, userId, emoji});
        }
        chats.touchMessage(m.id);
        // One payload goes to every member, so the summary is made for viewer 0 and without the
        // "mine" marks, which differ from user to user.
        chats.publishToMembers(chatId, "reaction_update",
                               QJsonObject{{"chatId", idText(chatId)},
                                           {"seq", seq},
                                           {"reactions", chats.reactionSummary(m.id, 0, false)}});
        return ack();
    };
    hub.addHandler("set_reaction",
                   [reactionChange](qint64 userId, const QJsonObject& p) -> std::optional<WsReply> {
                       return reactionChange(userId, p, true);
                   });
    hub.addHandler("remove_reaction",
                   [reactionChange](qint64 userId, const QJsonObject& p) -> std::optional<WsReply> {
                       return reactionChange(userId, p, false);
                   });

    // In dialogs and groups every member may pin and unpin; only channels ask for the admin role.
    auto requirePinRight = [&](qint64 chatId, qint64 userId) {
        const QString role = chats.requireMember(chatId, userId);
        if (chats.chatType(chatId) == QLatin1String("channel") && role != QLatin1String("admin")) {
            throw forbidden(QStringLiteral("only administrators pin in a channel"));
        }
    };
    hub.addHandler(
        "pin", [&, requirePinRight](qint64 userId, const QJsonObject& p) -> std::optional<WsReply> {
            const qint64 chatId = requireId(p, "chatId");
            const qint64 seq = requireSeq(p);
            requirePinRight(chatId, userId);
            if (chats.requireMessage(chatId, seq).deletedAt)
                throw notFound(QStringLiteral("the message is deleted"));
            // A chat has a single pinned seq, so a new pin replaces the former one.
            ctx.db.exec("UPDATE chats SET pinned_seq = ? WHERE id = ?", {seq, chatId});
            chats.publishToMembers(chatId, "pin_update",
                                   QJsonObject{{"chatId", idText(chatId)}, {"pinnedSeq", seq}});
            return ack();
        });
    hub.addHandler(
        "unpin",
        [&, requirePinRight](qint64 userId, const QJsonObject& p) -> std::optional<WsReply> {
            const qint64 chatId = requireId(p, "chatId");
            requirePinRight(chatId, userId);
            ctx.db.exec("UPDATE chats SET pinned_seq = NULL WHERE id = ?", {chatId});
            // An event without "pinnedSeq" means that nothing is pinned any more.
            chats.publishToMembers(chatId, "pin_update", QJsonObject{{"chatId", idText(chatId)}});
            return ack();
        });

    hub.addHandler("vote", [&](qint64 userId, const QJsonObject& p) -> std::optional<WsReply> {
        const qint64 pollId = requireId(p, "pollId");
        const QJsonArray optionIds = requireArray(p, "optionIds");
        Statement st(ctx.db,
                     "SELECT chat_id, message_id, multi, closed_at FROM polls WHERE id = ?");
        st.bind(pollId);
        if (!st.next()) throw notFound(QStringLiteral("no such poll"));
        const qint64 chatId = st.integer(0);
        // The request names only the poll, so the chat to check comes from the poll's own row.
        chats.requireMember(chatId, userId);
        if (!st.isNull(3))
            throw ApiError(409, QStringLiteral("poll_closed"),
                           QStringLiteral("the poll is closed"));
        // Counts the ids as sent, before duplicates are dropped, so [7, 7] is refused in a
        // single-choice poll.
        if (st.integer(2) == 0 && optionIds.size() > 1)
            throw badRequest(QStringLiteral("one option only"));
        QList<qint64> chosen;
        for (const QJsonValue& v : optionIds) {
            const qint64 option = requireId(QJsonObject{{"optionIds", v}}, "optionIds");
            // Options are named by their row id, not by idx, and must belong to this very poll.
            if (!ctx.db.scalar("SELECT 1 FROM poll_options WHERE id = ? AND poll_id = ?",
                               {option, pollId})) {
                throw badRequest(QStringLiteral("option %1 is not in this poll").arg(option));
            }
            if (!chosen.contains(option)) chosen << option;
        }
        // A vote replaces the user's earlier one: [3, 5, 3] leaves one row each for 3 and 5, and
        // an empty list takes the vote back.
        Transaction tx(ctx.db);
        ctx.db.exec("DELETE FROM poll_votes WHERE poll_id = ? AND user_id = ?", {pollId, userId});
        for (qint64 option : chosen) {
            ctx.db.exec("INSERT INTO poll_votes (poll_id, option_id, user_id) VALUES (?, ?, ?)",
                        {pollId, option, userId});
        }
        // Votes live outside the message row, so its updatedAt has to be bumped separately, within
        // the same transaction.
        chats.touchMessage(st.integer(1));
        tx.commit();
        chats.publishToMembers(chatId, "poll_update", chats.pollUpdate(pollId));
        return ack();
    });

    hub.addHandler(
        "update_location", [&](qint64 userId, const QJsonObject& p) -> std::optional<WsReply> {
            const qint64 chatId = requireId(p, "chatId");
            const qint64 seq = requireSeq(p);
            const double lat = requireNumber(p, "lat");
            const double lon = requireNumber(p, "lon");
            const bool stop = optionalBool(p, "stop", false);
            if (std::fabs(lat) > 90 || std::fabs(lon) > 180)
                throw badRequest(QStringLiteral("lat/lon out of range"));
            chats.requireMember(chatId, userId);
            StoredMessage m = chats.requireMessage(chatId, seq);
            if (m.senderId != userId) throw forbidden(QStringLiteral("not your location"));
            // A stopped location has "live" set to false, so it cannot be started again by a later
            // update.
            if (m.kind != QLatin1String("location") || !m.content.value("live").toBool()) {
                throw badRequest(QStringLiteral("not a live location"));
            }
            const qint64 now = ctx.clock.nextStamp();
            const QDateTime expires =
                QDateTime::fromString(m.content.value("expiresAt").toString(), Qt::ISODateWithMs);
            // The end itself already counts as expired, and this holds for a stop request too.
            if (expires.isValid() && expires.toMSecsSinceEpoch() <= now) {
                throw ApiError(409, QStringLiteral("location_expired"),
                               QStringLiteral("the live location has ended"));
            }
            m.content.insert("lat", lat);
            m.content.insert("lon", lon);
            m.content.insert("updatedAt", isoTime(now));
            // A stop still stores the position sent with it as the last one, and moves the end to
            // this moment.
            if (stop) {
                m.content.insert("live", false);
                m.content.insert("expiresAt", isoTime(now));
            }
            ctx.db.exec("UPDATE messages SET content = ?, updated_at = ? WHERE id = ?",
                        {compact(m.content), now, m.id});
            // Sends only the fields an update can change; livePeriodMs, for example, is not among
            // them.
            chats.publishToMembers(
                chatId, "message_updated",
                QJsonObject{{"chatId", idText(chatId)},
                            {"seq", seq},
                            {"content", QJsonObject{{"lat", lat},
                                                    {"lon", lon},
                                                    {"live", m.content.value("live")},
                                                    {"expiresAt", m.content.value("expiresAt")},
                                                    {"updatedAt", m.content.value("updatedAt")}}}});
            return ack();
        });

    hub.addHandler("typing", [&](qint64 userId, const QJsonObject& p) -> std::optional<WsReply> {
        const qint64 chatId = requireId(p, "chatId");
        chats.requireMember(chatId, userId);
        // The typist is taken out of the list, which is why this handler publishes directly and
        // not through publishToMembers.
        QList<qint64> others = chats.memberIds(chatId);
        others.removeAll(userId);
        Statement st(ctx.db, "SELECT username FROM users WHERE id = ?");
        st.bind(userId);
        const QString username = st.next() ? st.text(0) : QString();
        if (ctx.publish) {
            ctx.publish(others, "typing",
                        QJsonObject{{"chatId", idText(chatId)},
                                    {"userId", idText(userId)},
                                    {"username", username}});
        }
        // Typing stores nothing and has no reply, so it returns nullopt where the other handlers
        // return an answer.
        return std::nullopt;
    });
}

}  // namespace veltro::server
