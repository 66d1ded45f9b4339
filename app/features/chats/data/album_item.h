#pragma once

#include "features/media/picked_media.h"

#include <QString>

#include <optional>

namespace veltro {

// One photo or video of an album, with its attachment id when it was uploaded already.
struct AlbumItem {
    PickedMedia media;
    std::optional<QString> attachmentId;
};

}  // namespace veltro
