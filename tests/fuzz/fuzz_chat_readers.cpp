// libFuzzer target for the readers of outside data: the server JSON readers, the stored content
// and reactions readers, and the ISO-8601 time parser. The first byte picks the reader, the rest
// is its input. Built and run by scripts/fuzz (clang, -fsanitize=fuzzer,address,undefined).
#include "core/data/user.h"
#include "features/chats/data/chat_models.h"
#include "features/chats/data/folder_models.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace veltro;

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

// What the store keeps of a message must read back to the same stored text.
void checkStoredRoundTrip(const Message& message) {
    const QString stored = Message::contentForStore(message);
    const StoredContent read = Message::parseStoredContent(stored, message.kind);
    Message back = message;
    back.text = read.text;
    back.media = read.media;
    back.poll = read.poll;
    back.systemEvent = read.systemEvent;
    back.forwardedFrom = read.forwardedFrom;
    back.mentions = read.mentions;
    back.linkPreview = read.linkPreview;
    back.location = read.location;
    back.call = read.call;
    if (message_kind::isMedia(message.kind)) {
        back.mentions = message.mentions;  // not part of the stored text of media
        back.linkPreview = message.linkPreview;
    } else if (message.kind != MessageKind::text) {
        back.mentions = message.mentions;
        back.linkPreview = message.linkPreview;
        back.forwardedFrom = message.forwardedFrom;
    }
    require(Message::contentForStore(back) == stored);
    const QString reactions = MessageReaction::encodeList(message.reactions);
    require(MessageReaction::encodeList(MessageReaction::decodeList(reactions)) == reactions);
}

void readServerJson(uint8_t reader, std::string_view text) {
    const auto json = decodeJson(text);
    if (!json) return;
    try {
        switch (reader % 8) {
            case 0:
                checkStoredRoundTrip(Message::fromServer(*json));
                break;
            case 1: {
                const Chat chat = Chat::fromServer(*json);
                for (const User& member : chat.members) User::fromJson(member.toJson());
                break;
            }
            case 2:
                LastMessagePreview::fromServer(*json);
                break;
            case 3:
                Presence::fromJson(*json);
                break;
            case 4:
                User::fromJson(User::fromJson(*json).toJson());
                break;
            case 5:
                Folder::fromJson(*json);
                break;
            case 6:
                ChannelSearchItem::fromJson(*json);
                break;
            case 7:
                MessageReaction::listFromJson(*json);
                break;
        }
    } catch (const JsonReadError&) {
        // The documented way a reader refuses its input.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t selector = data[0];
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const QString text = QString::fromUtf8(rest.data(), static_cast<qsizetype>(rest.size()));
    switch (selector >> 5) {
        case 0:
        case 1:
        case 2:
            readServerJson(selector, rest);
            break;
        case 3:
        case 4: {
            const auto kind = static_cast<MessageKind>(selector % 10);
            const StoredContent read = Message::parseStoredContent(text, kind);
            (void)read;
            break;
        }
        case 5:
            MessageReaction::decodeList(text);
            break;
        default:
            if (const auto time = DateTime::parseIso(text)) {
                require(DateTime::parseIso(time->toIsoUtc()) == time);
            }
            break;
    }
    return 0;
}
