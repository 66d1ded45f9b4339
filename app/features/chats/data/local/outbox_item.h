#pragma once

#include "core/data/date_time.h"
#include "features/chats/data/content_records.h"
#include "features/media/upload_item.h"

#include <QString>

#include <optional>

namespace veltro {

// One queued outgoing message, keyed by its client message id.
struct OutboxItem {
    QString clientMsgId{};
    QString chatId{};   // empty for an upload that belongs to no chat
    QString content{};  // the text, or the caption of a media message
    std::optional<qint64> replyToSeq{};
    DateTime createdAt{};                        // the queue is sent in this order
    QString status = QStringLiteral("pending");  // "pending" or "failed"
    QString kind = QStringLiteral("text");       // message_kind::wire, or "avatar"
    std::optional<QString> localPath{};
    std::optional<QString> thumbPath{};
    std::optional<QString> mime{};
    std::optional<qint64> width{};
    std::optional<qint64> height{};
    std::optional<qint64> size{};
    std::optional<qint64> durationMs{};
    std::optional<qint64> thumbSize{};
    std::optional<QString> attachmentId{};
    std::optional<ForwardInfo> forwardedFrom{};
    std::optional<QString> name{};
    std::optional<QString> mediaGroupId{};

    bool isMedia() const;
    OutboxItem copyWith(std::optional<QString> newAttachmentId,
                        std::optional<QString> newStatus = std::nullopt) const;
    // What the upload service reads of a media item.
    UploadItem uploadItem() const;
};

}  // namespace veltro
