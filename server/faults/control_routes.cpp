/*
 * Maps POST and GET requests under /control/ to the fault switches and to values kept in the
 * server context. Each route is an Action that takes the JSON body and the request and returns the
 * reply object; a switch route returns an empty object on success. The helper add wraps an Action
 * with the peer check and the JSON reply, and an Action refuses a request by throwing.
 */
#include "faults/control_routes.h"

#include "http/api_error.h"
#include "http/json_fields.h"
#include "http/router.h"
#include "server_context.h"

namespace veltro::server {

namespace {
using Action = std::function<QJsonObject(const QJsonObject& body, const HttpRequest& req)>;

// The peer is checked before the body is parsed or the action runs, so a refused caller changes
// nothing. The action is captured by value because the route outlives this call.
void add(Router& router, const char* method, const QString& name, Action action) {
    router.add(QLatin1String(method), "/control/" + name, [action](HttpRequest& req) {
        if (!req.peer.isLoopback())
            throw ApiError(403, QStringLiteral("forbidden"), QStringLiteral("loopback only"));
        return HttpResponse::json(action(req.jsonObject(), req));
    });
}
}  // namespace

// The routes hold references to ctx and its switches, so ctx must outlive the router's use of
// them.
void registerControlRoutes(Router& router, ServerContext& ctx) {
    FaultSwitches& f = ctx.faults;
    add(router, "POST", "reset", [&f](const QJsonObject&, const HttpRequest&) {
        f.reset();
        return QJsonObject{};
    });
    // The flag defaults to true: a body with only "type" starts dropping, and "drop": false ends
    // it. The refuse-auth and ignore-pings routes follow the same pattern.
    add(router, "POST", "drop-replies", [&f](const QJsonObject& b, const HttpRequest&) {
        f.dropReplies(requireString(b, "type"), optionalBool(b, "drop", true));
        return QJsonObject{};
    });
    // A delay of 0 or less removes the one set for this type.
    add(router, "POST", "delay-replies", [&f](const QJsonObject& b, const HttpRequest&) {
        f.delayReplies(requireString(b, "type"), int(requireInteger(b, "ms")));
        return QJsonObject{};
    });
    add(router, "POST", "refuse-auth", [&f](const QJsonObject& b, const HttpRequest&) {
        f.refuseAuth(optionalBool(b, "refuse", true));
        return QJsonObject{};
    });
    add(router, "POST", "ignore-pings", [&f](const QJsonObject& b, const HttpRequest&) {
        f.ignorePings(optionalBool(b, "ignore", true));
        return QJsonObject{};
    });
    add(router, "POST", "close-sockets", [&f](const QJsonObject&, const HttpRequest&) {
        f.closeAllSockets();
        return QJsonObject{};
    });
    // The status is checked before anything is stored, so a bad one leaves an earlier plan for the
    // path in place. A count of 0 or less cancels that plan.
    add(router, "POST", "fail-next", [&f](const QJsonObject& b, const HttpRequest&) {
        const qint64 status = requireInteger(b, "status");
        if (status < 100 || status > 599)
            throw badRequest(QStringLiteral("status must be 100..599"));
        f.failNext(requireString(b, "path"), int(requireInteger(b, "count")), int(status),
                   optionalString(b, "code").value_or(QStringLiteral("injected_failure")));
        return QJsonObject{};
    });
    add(router, "POST", "expire-tokens", [&f](const QJsonObject&, const HttpRequest&) {
        f.expireTokensNow();
        return QJsonObject{};
    });
    // The address is trimmed and lower-cased before the lookup, so the codes must be stored under
    // lower-case keys.
    add(router, "GET", "email-code", [&ctx](const QJsonObject&, const HttpRequest& req) {
        const QString code = ctx.lastEmailCodes.value(req.queryText("email").trimmed().toLower());
        if (code.isEmpty()) throw notFound(QStringLiteral("no code for this e-mail"));
        return QJsonObject{{"code", code}};
    });
    add(router, "GET", "phone-code", [&ctx](const QJsonObject&, const HttpRequest& req) {
        const QString code = ctx.lastPhoneCodes.value(req.queryText("phone").trimmed());
        if (code.isEmpty()) throw notFound(QStringLiteral("no code for this phone"));
        return QJsonObject{{"code", code}};
    });
    add(router, "GET", "stats", [&ctx](const QJsonObject&, const HttpRequest&) {
        // Without an openSocketCount hook the answer reports 0 sockets.
        return QJsonObject{{"refreshCount", ctx.refreshCalls},
                           {"openSockets", ctx.openSocketCount ? ctx.openSocketCount() : 0}};
    });
}

}  // namespace veltro::server
