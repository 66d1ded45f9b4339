/*
 * Serves a user's chat folders over HTTP. A handler that names a folder in its path first passes
 * requireOwnFolder, so a folder of another user gets the same answer as an absent one. Each change
 * ends with foldersChanged, which tells the owner alone that something changed but not what, so a
 * client has to fetch the list again. The handlers keep ctx and chats by reference, so both must
 * outlive the router.
 */
#include "chats/folder_routes.h"

#include "accounts/users.h"
#include "chats/chat_service.h"
#include "http/api_error.h"
#include "http/json_fields.h"
#include "http/router.h"
#include "server_context.h"

namespace veltro::server {

namespace {
// Does not look at the owner: callers pass an id they have just checked, selected or inserted for
// this user.
QJsonObject folderJson(ServerContext& ctx, qint64 folderId) {
    Statement st(ctx.db, "SELECT name, emoji, position FROM folders WHERE id = ?");
    st.bind(folderId);
    if (!st.next()) throw notFound(QStringLiteral("no such folder"));
    QJsonObject folder{{"id", idText(folderId)}, {"name", st.text(0)}};
    if (!st.isNull(1)) folder.insert("emoji", st.text(1));
    folder.insert("position", st.integer(2));
    QJsonArray chatIds;
    Statement cs(ctx.db, "SELECT chat_id FROM folder_chats WHERE folder_id = ? ORDER BY position");
    cs.bind(folderId);
    while (cs.next()) chatIds.append(idText(cs.integer(0)));
    folder.insert("chatIds", chatIds);
    return folder;
}

qint64 requireOwnFolder(ServerContext& ctx, const QString& idText, qint64 userId) {
    const qint64 id = parseId(idText, "folder");
    if (!ctx.db.scalar("SELECT 1 FROM folders WHERE id = ? AND user_id = ?", {id, userId})) {
        throw notFound(QStringLiteral("no such folder"));
    }
    return id;
}

// Trims before measuring, so "  Work  " is stored as "Work" and a name of blanks alone is refused.
QString checkedName(const QJsonObject& body) {
    const QString name = requireString(body, "name").trimmed();
    if (name.isEmpty() || name.size() > 64)
        throw badRequest(QStringLiteral("name: 1 to 64 characters"));
    return name;
}

void foldersChanged(ServerContext& ctx, qint64 userId) {
    if (ctx.publish) ctx.publish({userId}, "folders_changed", QJsonObject{});
}
}  // namespace

void registerFolderRoutes(Router& router, ServerContext& ctx, ChatService& chats) {
    router.add("GET", "/api/v1/folders", [&](HttpRequest& req) {
        QJsonArray folders;
        Statement st(ctx.db, "SELECT id FROM folders WHERE user_id = ? ORDER BY position, id");
        st.bind(req.userId);
        // The ids are read to the end first, so folderJson runs its own queries after this one is
        // done.
        QList<qint64> ids;
        while (st.next()) ids << st.integer(0);
        for (qint64 id : ids) folders.append(folderJson(ctx, id));
        return HttpResponse::json(folders);
    });

    router.add("POST", "/api/v1/folders", [&](HttpRequest& req) {
        const QJsonObject body = req.jsonObject();
        const QString name = checkedName(body);
        const QString emoji = optionalString(body, "emoji").value_or(QString());
        if (emoji.size() > 16) throw badRequest(QStringLiteral("emoji too long"));
        // A new folder goes last: positions 0, 1 and 2 give 3, and a user without folders gets -1
        // + 1 = 0.
        const qint64 position =
            ctx.db
                .scalar("SELECT COALESCE(MAX(position), -1) + 1 FROM folders WHERE user_id = ?",
                        {req.userId})
                .value_or(0);
        // An empty emoji is stored as NULL, which folderJson takes as the sign to leave the key
        // out.
        ctx.db.exec("INSERT INTO folders (user_id, name, emoji, position) VALUES (?, ?, ?, ?)",
                    {req.userId, name, emoji.isEmpty() ? QVariant() : QVariant(emoji), position});
        const qint64 id = ctx.db.lastInsertId();
        foldersChanged(ctx, req.userId);
        return HttpResponse::json(folderJson(ctx, id));
    });

    router.add("PATCH", "/api/v1/folders/{}", [&](HttpRequest& req) {
        const qint64 id = requireOwnFolder(ctx, req.args[0], req.userId);
        const QJsonObject body = req.jsonObject();
        const QString name = checkedName(body);
        const QString emoji = optionalString(body, "emoji").value_or(QString());
        if (emoji.size() > 16) throw badRequest(QStringLiteral("emoji too long"));
        // Both columns are written, so a body without "emoji" clears the stored one.
        ctx.db.exec("UPDATE folders SET name = ?, emoji = ? WHERE id = ?",
                    {name, emoji.isEmpty() ? QVariant() : QVariant(emoji), id});
        foldersChanged(ctx, req.userId);
        return HttpResponse::ok();
    });

    router.add("PUT", "/api/v1/folders/{}/chats", [&](HttpRequest& req) {
        const qint64 id = requireOwnFolder(ctx, req.args[0], req.userId);
        QList<qint64> chatIds;
        for (const QJsonValue& v : requireArray(req.jsonObject(), "chatIds")) {
            // The element is wrapped in an object so that requireId can check it and name the
            // field in its error.
            const qint64 chatId = requireId(QJsonObject{{"chatIds", v}}, "chatIds");
            // All chats are checked before the first write, so one chat the user is not in refuses
            // the whole list and leaves the old one as it was.
            chats.requireMember(chatId, req.userId);
            // A repeated chat keeps its first place: [5, 3, 5] is stored as 5 at position 0 and 3
            // at position 1.
            if (!chatIds.contains(chatId)) chatIds << chatId;
        }
        // The list is replaced, not merged. Delete and inserts share a transaction so that no
        // half-filled folder is kept, and the event waits for the commit.
        Transaction tx(ctx.db);
        ctx.db.exec("DELETE FROM folder_chats WHERE folder_id = ?", {id});
        for (qsizetype i = 0; i < chatIds.size(); ++i) {
            ctx.db.exec("INSERT INTO folder_chats (folder_id, chat_id, position) VALUES (?, ?, ?)",
                        {id, chatIds[i], i});
        }
        tx.commit();
        foldersChanged(ctx, req.userId);
        return HttpResponse::ok();
    });

    router.add("DELETE", "/api/v1/folders/{}", [&](HttpRequest& req) {
        const qint64 id = requireOwnFolder(ctx, req.args[0], req.userId);
        ctx.db.exec("DELETE FROM folders WHERE id = ?", {id});
        foldersChanged(ctx, req.userId);
        return HttpResponse::ok();
    });
}

}  // namespace veltro::server
