/*
 * Answers the update manifest request with the given bytes, or with a built-in JSON manifest when
 * they are empty.
 */
#include "update/manifest_route.h"

#include "http/router.h"
#include "server_context.h"

#include <QJsonDocument>

#ifndef VELTRO_SERVER_VERSION
#define VELTRO_SERVER_VERSION "0.0.0"
#endif

namespace veltro::server {

// The route keeps references to `ctx` and `manifest`, so both must outlive the router. The bytes
// are looked at on each request, so a later change to them is served without registering again.
void registerManifestRoute(Router& router, ServerContext& ctx, const QByteArray& manifest) {
    router.add("GET", "/downloads/version.json", [&ctx, &manifest](HttpRequest&) {
        if (!manifest.isEmpty()) return HttpResponse::bytes("application/json", manifest);
        QJsonObject release{{"buildNumber", 0},
                            {"url", ctx.origin.resolved(QUrl("/downloads/")).toString()}};
        return HttpResponse::json(QJsonObject{
            {"latest",
             QJsonObject{{"version", QStringLiteral(VELTRO_SERVER_VERSION)}, {"notes", ""}}},
            {"windows", release},
            {"linux", release},
        });
    });
}

}  // namespace veltro::server
