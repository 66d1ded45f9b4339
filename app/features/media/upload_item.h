#pragma once

#include <QString>

#include <optional>

namespace veltro {

struct PickedMedia;

// What an upload reads: the files of one outgoing media message or avatar and what is known of
// them. The outbox hands over its item's fields (`OutboxItem::uploadItem`); the avatar editors
// build one that is never queued.
struct UploadItem {
    QString clientMsgId{};  // names the item in failure texts
    QString kind{};         // message_kind::wire, or "avatar"
    std::optional<QString> localPath{};
    std::optional<QString> thumbPath{};
    std::optional<QString> mime{};
    std::optional<qint64> width{};
    std::optional<qint64> height{};
    std::optional<qint64> size{};
    std::optional<qint64> durationMs{};
    std::optional<qint64> thumbSize{};
    std::optional<QString> attachmentId{};  // set: already uploaded

    // A picked picture as an avatar upload, named `namePrefix` and the current time.
    static UploadItem avatar(const PickedMedia& picked, const QString& namePrefix);
};

}  // namespace veltro
