// Media: upload tickets with signed PUT URLs, completion, signed GET URLs and the byte routes
// those URLs point at (outside /api/v1: they carry no bearer token, only the signature).
#pragma once

#include <QString>
#include <QUrl>

namespace veltro::server {

class Router;
struct ServerContext;

void registerMediaRoutes(Router& router, ServerContext& ctx);

// The owner sees an upload; others only when a chat of theirs refers to it, or it is an avatar.
bool mediaVisibleTo(ServerContext& ctx, qint64 mediaId, qint64 userId);

// An absolute URL on this server for `op` ("put" or "get") of one part ("main" or "thumb").
QUrl signedMediaUrl(ServerContext& ctx, const QString& op, qint64 mediaId, const QString& part);

}  // namespace veltro::server
