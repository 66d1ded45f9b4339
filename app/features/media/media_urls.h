#pragma once

#include <QString>

#include <optional>

namespace veltro {

// The signed download addresses of one attachment.
struct MediaUrls {
    QString url{};
    std::optional<QString> thumbUrl{};
};

}  // namespace veltro
