/*
 * Serves the ICE servers from ctx.options, read on each request, so ctx must outlive the route.
 */
#include "calls/rtc_config_route.h"

#include "http/router.h"
#include "server_context.h"

namespace veltro::server {

void registerRtcConfigRoute(Router& router, ServerContext& ctx) {
    router.add("GET", "/api/v1/rtc/config", [&ctx](HttpRequest&) {
        return HttpResponse::json(QJsonObject{{"iceServers", ctx.options.iceServers}});
    });
}

}  // namespace veltro::server
