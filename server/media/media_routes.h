// Media: upload tickets with signed PUT URLs, completion, signed GET URLs and the byte routes
// those URLs point at (outside /api/v1: they carry no bearer token, only the signature).
#pragma once

#include <QString>
#include <QUrl>

namespace veltro::server {

class Router;
struct ServerContext;

void registerMediaRoutes(Router& router, ServerContext& ctx);

// Random, so that nobody finds other people's uploads by counting.
QString newAttachmentId();

// The owner sees an upload; others only when a chat of theirs refers to it, or it is an avatar.
bool mediaVisibleTo(ServerContext& ctx, const QString& attachmentId, qint64 userId);

enum class AttachmentUse {
    Own,      // a profile or chat photo, a new message: the user's own upload
    Visible,  // a forward: any attachment the user can already see
};
// The attachment id when the user may use that finished upload; throws 403 (or 400 while the
// upload is unfinished) otherwise. Every place that accepts an attachment id goes through here.
QString acceptedAttachment(ServerContext& ctx, const QString& attachmentId, qint64 userId,
                           AttachmentUse use);

// An absolute URL on this server for `op` ("put" or "get") of one part ("main" or "thumb").
QUrl signedMediaUrl(ServerContext& ctx, const QString& op, const QString& attachmentId,
                    const QString& part);

}  // namespace veltro::server
