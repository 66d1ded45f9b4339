/*
 * Reads the contact list of the requesting user and removes from it; both routes filter on
 * req.userId, so a request touches only the caller's own rows.
 */
#include "contacts/contact_routes.h"

#include "accounts/users.h"
#include "http/api_error.h"
#include "http/router.h"
#include "server_context.h"

namespace veltro::server {

void registerContactRoutes(Router& router, ServerContext& ctx) {
    router.add("GET", "/api/v1/contacts", [&](HttpRequest& req) {
        QJsonArray contacts;
        Statement st(ctx.db,
                     "SELECT c.contact_id FROM contacts c JOIN users u ON u.id = c.contact_id"
                     " WHERE c.user_id = ? ORDER BY u.name, u.id");
        st.bind(req.userId);
        // The ids are collected first and then turned into JSON one by one, which keeps the
        // query's order: by name, with the id deciding between equal names.
        QList<qint64> ids;
        while (st.next()) ids << st.integer(0);
        for (qint64 id : ids) contacts.append(userJson(ctx, id, req.userId));
        return HttpResponse::json(contacts);
    });

    router.add("DELETE", "/api/v1/contacts/{}", [&](HttpRequest& req) {
        const qint64 id = parseId(req.args[0], "contact");
        // Only the caller's direction is deleted; a row in which the other user lists the caller
        // stays. Removing the same contact twice answers 404 the second time.
        ctx.db.exec("DELETE FROM contacts WHERE user_id = ? AND contact_id = ?", {req.userId, id});
        if (ctx.db.changes() == 0) throw notFound(QStringLiteral("no such contact"));
        return HttpResponse::ok();
    });
}

}  // namespace veltro::server
