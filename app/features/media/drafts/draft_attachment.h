#pragma once

#include "features/media/picked_media.h"

#include <QString>

#include <optional>

namespace veltro {

enum class DraftStatus { uploading, ready, error };

// One item of a chat's attachment tray: the picked media, its upload's state and, once
// uploaded, the server's attachment id.
struct DraftAttachment {
    QString localId{};
    PickedMedia media{};
    DraftStatus status = DraftStatus::uploading;
    double progress = 0;  // 0..1
    std::optional<QString> attachmentId{};
};

}  // namespace veltro
