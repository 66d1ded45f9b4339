#pragma once

#include "core/data/json_read.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace veltro {

// One entry of the blocked list.
struct BlockedUser {
    QString id;
    QString username;
    QString name;
    std::optional<QString> avatarKey;

    // `name`, or `username` when the name is empty.
    QString displayName() const { return name.isEmpty() ? username : name; }

    // The id and both names in their text form ("" when missing or null); an avatar key that is
    // present must be a string.
    static BlockedUser fromJson(const Json& object);
    // For QML: id, username, name, displayName and avatarKey ("" when there is none).
    QVariantMap toVariantMap() const;

    friend bool operator==(const BlockedUser&, const BlockedUser&) = default;
};

}  // namespace veltro
