#include "features/chats/data/local/outbox_item.h"

namespace veltro {

bool OutboxItem::isMedia() const {
    return kind == QLatin1String("photo") || kind == QLatin1String("video") ||
           kind == QLatin1String("file") || kind == QLatin1String("voice") ||
           kind == QLatin1String("video_note");
}

OutboxItem OutboxItem::copyWith(std::optional<QString> newAttachmentId,
                                std::optional<QString> newStatus) const {
    OutboxItem copy = *this;
    if (newAttachmentId) copy.attachmentId = std::move(newAttachmentId);
    if (newStatus) copy.status = *newStatus;
    return copy;
}

UploadItem OutboxItem::uploadItem() const {
    return UploadItem{clientMsgId, kind, localPath,  thumbPath, mime,        width,
                      height,      size, durationMs, thumbSize, attachmentId};
}

}  // namespace veltro
