/*
 * Fills a database with two users and the chats between them, all inside one transaction. The
 * small helpers insert a chat, a membership or a text message, and seedDemo calls them in
 * dependency order: users first, since their ids go into the chats, then each chat, its members
 * and its messages. Messages go through ChatService::insertMessage, while chats, members and polls
 * are written by plain SQL. The read positions come last, because they refer to messages that must
 * exist by then.
 */
#include "demo/demo_seed.h"

#include "accounts/users.h"
#include "chats/chat_service.h"
#include "server_context.h"

namespace veltro::server {

namespace {
// Returns the new chat's id. A chat without a public name or a dialog key leaves those arguments
// as empty variants. The id has to be read straight after the insert, before another insert
// replaces it.
qint64 newChat(ServerContext& ctx, const QString& type, const QString& title, qint64 creator,
               const QVariant& username = {}, const QVariant& dialogKey = {}, bool saved = false) {
    ctx.db.exec(
        "INSERT INTO chats (type, title, username, created_by, created_at, is_saved, dialog_key)"
        " VALUES (?, ?, ?, ?, ?, ?, ?)",
        {type, title, username, creator, ctx.clock.nowMs(), saved, dialogKey});
    return ctx.db.lastInsertId();
}

// The join time comes from nextStamp, not nowMs, so two members added within one millisecond still
// differ: at 1000 ms the first gets 1000 and the second 1001.
void join(ServerContext& ctx, qint64 chatId, qint64 userId, const QString& role) {
    ctx.db.exec("INSERT INTO members (chat_id, user_id, role, joined_at) VALUES (?, ?, ?, ?)",
                {chatId, userId, role, ctx.clock.nextStamp()});
}

void text(ChatService& chats, qint64 chatId, qint64 sender, const QString& body) {
    chats.insertMessage(chatId, sender, QStringLiteral("text"), QJsonObject{{"text", body}});
}
}  // namespace

void seedDemo(ServerContext& ctx, ChatService& chats) {
    // Only the demo account is looked up, and its presence counts as a finished seed. That is why
    // everything below shares one transaction: a demo user committed without its chats would make
    // later runs skip the rest.
    if (ctx.db.scalar("SELECT 1 FROM users WHERE email = 'demo@veltro.test'")) return;
    Transaction tx(ctx.db);
    const qint64 demo =
        insertUser(ctx, "demo@veltro.test", "demo", ctx.options.demoPassword, "Демо Пользователь");
    const qint64 buddy =
        insertUser(ctx, "friend@veltro.test", "friend", ctx.options.friendPassword, "Друг Veltro");
    ctx.db.exec("UPDATE users SET bio = ? WHERE id = ?", {QStringLiteral("Пробую Lumora"), demo});
    if (ctx.options.demoIsAdministrator)
        ctx.db.exec("UPDATE users SET is_admin = 1 WHERE id = ?", {demo});
    // A contact row holds for one direction only, so the pair needs two rows.
    ctx.db.exec("INSERT INTO contacts (user_id, contact_id) VALUES (?, ?), (?, ?)",
                {demo, buddy, buddy, demo});

    // The key is built from both user ids, demo first: ids 1 and 2 give "dialog:1:2".
    const qint64 dialog = newChat(ctx, "dialog", QString(), demo, {},
                                  QStringLiteral("dialog:%1:%2").arg(demo).arg(buddy));
    join(ctx, dialog, demo, "member");
    join(ctx, dialog, buddy, "member");
    text(chats, dialog, buddy, QStringLiteral("Привет! Это демонстрационный чат."));
    text(chats, dialog, demo, QStringLiteral("Привет! Всё работает?"));
    text(chats, dialog, buddy, QStringLiteral("Да, сообщения приходят мгновенно."));
    chats.insertMessage(dialog, buddy, QStringLiteral("location"),
                        QJsonObject{{"lat", 55.7558}, {"lon", 37.6173}});
    text(chats, dialog, buddy, QStringLiteral("Встречаемся здесь в семь?"));

    // The saved chat is a dialog with a single member, marked by the is_saved flag and keyed by
    // its owner alone, such as "saved:1".
    const qint64 saved =
        newChat(ctx, "dialog", QString(), demo, {}, QStringLiteral("saved:%1").arg(demo), true);
    join(ctx, saved, demo, "member");
    text(chats, saved, demo, QStringLiteral("Заметка: купить молоко"));

    const qint64 group = newChat(ctx, "group", QStringLiteral("Команда Veltro"), demo);
    join(ctx, group, demo, "admin");
    join(ctx, group, buddy, "member");
    chats.insertMessage(
        group, demo, QStringLiteral("system"),
        QJsonObject{
            {"event", "group_created"}, {"actorId", idText(demo)}, {"title", "Команда Veltro"}});
    text(chats, group, demo, QStringLiteral("Всем привет! Здесь обсуждаем релиз."));
    text(chats, group, buddy, QStringLiteral("Сборка готова, осталось проверить установщик."));
    // A poll and its message refer to each other. The poll row is made first because the message
    // body carries pollId; the message id is written back once insertMessage has returned it.
    ctx.db.exec("INSERT INTO polls (chat_id, creator_id, multi, anonymous) VALUES (?, ?, 0, 0)",
                {group, demo});
    // Must be read before the options are inserted, or it would give the id of an option row.
    const qint64 poll = ctx.db.lastInsertId();
    const QStringList options{QStringLiteral("В пятницу"), QStringLiteral("В понедельник")};
    // The same list fills the rows and the message body, so idx 0 is "В пятницу" in both places
    // and idx 1 is "В понедельник".
    for (int i = 0; i < options.size(); ++i) {
        ctx.db.exec("INSERT INTO poll_options (poll_id, idx, text) VALUES (?, ?, ?)",
                    {poll, i, options[i]});
    }
    const StoredMessage pollMessage =
        chats.insertMessage(group, demo, QStringLiteral("poll"),
                            QJsonObject{{"question", "Когда выпускаем?"},
                                        {"options", QJsonArray{options[0], options[1]}},
                                        {"multi", false},
                                        {"anonymous", false},
                                        {"pollId", idText(poll)}});
    ctx.db.exec("UPDATE polls SET message_id = ? WHERE id = ?", {pollMessage.id, poll});

    const qint64 news = newChat(ctx, "channel", QStringLiteral("Новости Veltro"), buddy,
                                QStringLiteral("veltro_news"));
    join(ctx, news, buddy, "admin");
    join(ctx, news, demo, "member");
    text(chats, news, buddy, QStringLiteral("Вышла версия 1.1: папки чатов и опросы."));
    text(chats, news, buddy, QStringLiteral("Скоро: видеосообщения."));
    // The pin is stored as a sequence number within the chat, not as a message id.
    ctx.db.exec("UPDATE chats SET pinned_seq = 1 WHERE id = ?", {news});

    const qint64 blog =
        newChat(ctx, "channel", QStringLiteral("Заметки демо"), demo, QStringLiteral("demo_notes"));
    join(ctx, blog, demo, "admin");
    text(chats, blog, demo, QStringLiteral("Мой собственный канал."));

    // The product's own public channel, which the empty chat list offers to every new user.
    const qint64 official =
        newChat(ctx, "channel", QStringLiteral("Lumora"), buddy, QStringLiteral("lumora_official"));
    // The demo user is not joined here, unlike in the news channel, so this channel is not among
    // the chats it belongs to.
    join(ctx, official, buddy, "admin");
    text(chats, official, buddy, QStringLiteral("Добро пожаловать! Здесь — новости и советы."));

    // The demo user has read the older part of each chat, so some messages show as unread.
    ctx.db.exec("UPDATE members SET last_read_seq = 2 WHERE user_id = ? AND chat_id IN (?, ?)",
                {demo, dialog, news});
    // Copies each chat's last_seq as it stands now, so it has to follow the last inserted message;
    // a message added below this line would not be covered by the friend's read position.
    ctx.db.exec(
        "UPDATE members SET last_read_seq = (SELECT last_seq FROM chats WHERE id = chat_id) WHERE "
        "user_id = ?",
        {buddy});
    tx.commit();
    qCInfo(lcServer).noquote() << "demo accounts: demo@veltro.test and friend@veltro.test";
}

}  // namespace veltro::server
