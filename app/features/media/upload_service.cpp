/*
 * Uploads a media file and its optional thumbnail in a fixed order: local checks, ticket, PUT of
 * each file, completion. Any step that throws ends the coroutine, so completion is reported only
 * after the PUTs went through.
 */
#include "features/media/upload_service.h"

#include "features/media/media_api.h"

#include <QFileInfo>

#include <stdexcept>

namespace veltro {

MediaUploadService::MediaUploadService(std::shared_ptr<MediaApi> api) : m_api(std::move(api)) {}

QCoro::Task<QString> MediaUploadService::upload(UploadItem item, Progress onProgress) {
    if (item.attachmentId && !item.attachmentId->isEmpty()) co_return *item.attachmentId;
    if (!item.localPath) {
        throw std::runtime_error(
            ("upload: localPath is null for " + item.clientMsgId).toStdString());
    }
    // Sizes come from the files on disk: the bytes are streamed, never read whole.
    const QFileInfo main(*item.localPath);
    // Both files are checked before a ticket is asked for, so an unreadable one fails without a
    // request to the server.
    if (!main.isFile() || !main.isReadable()) {
        throw std::runtime_error(("upload: cannot read " + *item.localPath).toStdString());
    }
    std::optional<QFileInfo> thumb;
    if (item.thumbPath) {
        thumb = QFileInfo(*item.thumbPath);
        if (!thumb->isFile() || !thumb->isReadable()) {
            throw std::runtime_error(("upload: cannot read " + *item.thumbPath).toStdString());
        }
    }
    UploadRequest request;
    request.kind = item.kind;
    request.mime = item.mime.value_or(QStringLiteral("application/octet-stream"));
    // The item's own size wins; the file's size only fills in when the item has none.
    request.size = item.size.value_or(main.size());
    request.width = item.width;
    request.height = item.height;
    request.durationMs = item.durationMs;
    if (thumb)
        request.thumb =
            ThumbRequest{QStringLiteral("image/jpeg"), item.thumbSize.value_or(thumb->size())};

    const UploadTicket ticket = co_await m_api->createUpload(request);
    co_await m_api->putFile(QUrl(ticket.uploadUrl), *item.localPath, request.mime, onProgress);
    // A ticket without a thumbnail address skips this PUT and the upload still completes.
    // `onProgress` is given to the main file's PUT alone.
    if (thumb && ticket.thumbUploadUrl) {
        co_await m_api->putFile(QUrl(*ticket.thumbUploadUrl), *item.thumbPath,
                                QStringLiteral("image/jpeg"));
    }
    co_await m_api->completeUpload(ticket.attachmentId);
    co_return ticket.attachmentId;
}

}  // namespace veltro
