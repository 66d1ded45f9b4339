#pragma once

#include "core/data/json_read.h"

#include <QList>
#include <QString>

#include <optional>

namespace veltro {

// A folder of chats that the server keeps for the user.
struct Folder {
    QString id{};
    QString name{};
    std::optional<QString> emoji{};
    QList<QString> chatIds{};  // a set, in the order first seen

    // Throws JsonReadError when "position" is not a number or "chatIds" is not a list.
    static Folder fromJson(const Json& object);
    bool contains(const QString& chatId) const { return chatIds.contains(chatId); }
};

}  // namespace veltro
