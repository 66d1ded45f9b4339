#pragma once

#include <QString>

#include <optional>

namespace veltro {

// A picked media item, stored in the media folder and ready to send.
struct PickedMedia {
    QString kind{};  // the wire name (message_kind::wire) of a photo, video, file or videoNote
    QString localPath{};
    QString mime{};
    qint64 size = 0;  // bytes
    std::optional<QString> thumbPath{};
    std::optional<qint64> thumbSize{};
    std::optional<qint64> width{};
    std::optional<qint64> height{};
    std::optional<qint64> durationMs{};
    std::optional<QString> name{};  // for files, the file name as picked
};

}  // namespace veltro
