/*
 * Builds one chat folder from the server's JSON, collecting its chat ids in order and without
 * repeats.
 */
#include "features/chats/data/folder_models.h"

namespace veltro {

Folder Folder::fromJson(const Json& object) {
    using namespace json_read;
    Folder folder;
    folder.id = text(object, "id");
    folder.name = text(object, "name", QStringLiteral(""));
    folder.emoji = optionalText(object, "emoji");
    optionalNumber(object, "position");  // checked, not kept: the server's list gives the order
    if (const Json* ids = find(object, "chatIds")) {
        if (!ids->is_array()) throw JsonReadError("chatIds: not a list");
        for (const Json& element : *ids) {
            const QString id = textForm(element);
            // The ids "7", "9", "7" give "7", "9": the first place counts and the repeat is passed
            // over.
            if (!folder.chatIds.contains(id)) folder.chatIds.append(id);
        }
    }
    return folder;
}

}  // namespace veltro
