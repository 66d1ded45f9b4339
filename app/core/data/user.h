#pragma once

#include "core/data/date_time.h"
#include "core/data/json_read.h"

#include <QString>

#include <optional>

namespace veltro {

// An account as the server describes it: the signed-in user, a chat member, a contact, a search
// hit. Built only by `fromJson`.
struct User {
    QString id{};
    QString email{};
    QString username{};
    QString name{};
    std::optional<QString> avatarKey{};
    std::optional<QString> bio{};
    std::optional<QString> phone{};
    std::optional<QString> publicEmail{};
    bool isAdmin = false;
    bool online = false;
    std::optional<DateTime> lastSeenAt{};
    bool phoneVerified = false;
    bool phoneDiscoverable = false;
    std::optional<QString> phoneE164{};

    // Throws JsonReadError when an optional text holds another type than a string or
    // "lastSeenAt" is a malformed time.
    static User fromJson(const Json& object);
    // Every key in field order; unset optional texts as null; "lastSeenAt" only when set.
    Json toJson() const;
};

}  // namespace veltro
