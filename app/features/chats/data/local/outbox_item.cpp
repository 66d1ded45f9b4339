/*
 * Derives from a queued message whether it carries media, a changed copy, and the item handed to
 * the upload service.
 */
#include "features/chats/data/local/outbox_item.h"

#include "core/data/message_kind.h"

namespace veltro {

bool OutboxItem::isMedia() const {
    const std::optional<MessageKind> wireKind = message_kind::fromWire(kind);
    return wireKind && message_kind::isMedia(*wireKind);
}

OutboxItem OutboxItem::copyWith(std::optional<QString> newAttachmentId,
                                std::optional<QString> newStatus) const {
    OutboxItem copy = *this;
    // An absent argument keeps the old value, so a copy can replace the attachment id but not
    // clear it.
    if (newAttachmentId) copy.attachmentId = std::move(newAttachmentId);
    if (newStatus) copy.status = *newStatus;
    return copy;
}

UploadItem OutboxItem::uploadItem() const {
    return UploadItem{clientMsgId, kind, localPath,  thumbPath, mime,        width,
                      height,      size, durationMs, thumbSize, attachmentId};
}

}  // namespace veltro
