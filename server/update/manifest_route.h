// GET /downloads/version.json: the update manifest.
#pragma once

#include <QByteArray>

namespace veltro::server {

class Router;
struct ServerContext;

// `manifest` points at the bytes to serve; empty bytes serve the built-in manifest of this
// version (build number 0, so no client sees an update).
void registerManifestRoute(Router& router, ServerContext& ctx, const QByteArray& manifest);

}  // namespace veltro::server
