/*
 * Builds a search hit from its JSON object; the id is read without a default, title and username
 * with an empty one.
 */
#include "features/chats/data/channel_search_item.h"

namespace veltro {

ChannelSearchItem ChannelSearchItem::fromJson(const Json& object) {
    using namespace json_read;
    return ChannelSearchItem{text(object, "id"), text(object, "title", QStringLiteral("")),
                             text(object, "username", QStringLiteral("")),
                             count(object, "subscriberCount")};
}

}  // namespace veltro
