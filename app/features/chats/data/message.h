#pragma once

#include "core/data/date_time.h"
#include "core/data/json_read.h"
#include "core/data/message_kind.h"
#include "features/chats/data/change.h"
#include "features/chats/data/content_records.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace veltro {

// What the stored content text of a message reads back as.
struct StoredContent {
    QString text{};
    std::optional<MessageMedia> media{};
    std::optional<PollData> poll{};
    std::optional<SystemEventData> systemEvent{};
    std::optional<ForwardInfo> forwardedFrom{};
    QList<QString> mentions{};
    std::optional<LinkPreview> linkPreview{};
    std::optional<LocationData> location{};
    std::optional<CallData> call{};
};

// Delivery state of the current user's own sending.
enum class MessageStatus { pending, sent, failed };

// The highest sequence number taken from a server: the largest integer every JSON reader keeps
// exactly. A higher one is no real position, and arithmetic on it could overflow.
inline constexpr qint64 kMaxServerSeq = (qint64(1) << 53) - 1;

// One message of a chat, identified by (`chatId`, `seq`). Confirmed messages have seq > 0; a
// message written here is pending with seq = -(microseconds since the epoch) until confirmed.
struct Message {
    QString chatId{};
    qint64 seq = 0;
    QString senderId{};
    MessageKind kind = MessageKind::text;
    QString text{};
    DateTime createdAt{};
    MessageStatus status = MessageStatus::sent;
    std::optional<QString> clientMsgId{};
    std::optional<QString> serverId{};
    std::optional<qint64> replyToSeq{};
    std::optional<DateTime> editedAt{};
    std::optional<DateTime> deletedAt{};
    std::optional<MessageMedia> media{};
    std::optional<PollData> poll{};
    std::optional<SystemEventData> systemEvent{};
    QList<MessageReaction> reactions{};
    std::optional<ForwardInfo> forwardedFrom{};
    QList<QString> mentions{};
    std::optional<LinkPreview> linkPreview{};
    std::optional<LocationData> location{};
    std::optional<CallData> call{};
    qint64 readCount = 0;
    std::optional<DateTime> updatedAt{};  // only the server reader sets it
    bool hiddenLocally = false;

    // Throws JsonReadError where a value makes the message unreadable (see json_read).
    static Message fromServer(const Json& object);

    // The emoji of the first reaction marked mine.
    std::optional<QString> myReaction() const;
    // One line standing for the message in reply bars, the pinned banner and search results.
    QString previewText() const;

    // The body text the store keeps beside the plain columns, and its reader. The reader never
    // fails: bad data gives the plain text (kind text) or the empty result.
    static QString contentForStore(const Message& message);
    static StoredContent parseStoredContent(const QString& stored, MessageKind kind);

    // Fields a copy replaces; `editedAt`, `deletedAt`, `media` and `linkPreview` can be cleared.
    struct Changes {
        std::optional<qint64> seq{};
        std::optional<QString> text{};
        std::optional<DateTime> createdAt{};
        std::optional<MessageStatus> status{};
        std::optional<QString> serverId{};
        Change<DateTime> editedAt{};
        Change<DateTime> deletedAt{};
        Change<MessageMedia> media{};
        std::optional<PollData> poll{};
        std::optional<QList<MessageReaction>> reactions{};
        std::optional<QList<QString>> mentions{};
        Change<LinkPreview> linkPreview{};
        std::optional<LocationData> location{};
        std::optional<qint64> readCount{};
        std::optional<bool> hiddenLocally{};
    };
    Message copyWith(const Changes& changes) const;
};

// The status's text form, as stored and as the screens read it.
QString statusText(MessageStatus status);

}  // namespace veltro
