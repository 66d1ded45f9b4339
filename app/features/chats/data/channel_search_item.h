#pragma once

#include "core/data/json_read.h"

#include <QString>

namespace veltro {

// A public channel found by search.
struct ChannelSearchItem {
    QString id{};
    QString title{};
    QString username{};
    qint64 subscriberCount = 0;

    static ChannelSearchItem fromJson(const Json& object);
};

}  // namespace veltro
