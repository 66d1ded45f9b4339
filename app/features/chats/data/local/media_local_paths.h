#pragma once

#include <QString>

#include <optional>

namespace veltro {

// Where a media item lies on this machine. Stored per media key: the attachment id once
// uploaded, else "c:" followed by the client message id.
struct MediaLocalPaths {
    std::optional<QString> localPath{};
    std::optional<QString> thumbPath{};

    static QString pendingKey(const QString& clientMsgId) {
        return QStringLiteral("c:") + clientMsgId;
    }
};

}  // namespace veltro
