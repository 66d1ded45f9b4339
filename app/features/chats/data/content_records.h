#pragma once

#include "core/data/date_time.h"
#include "core/data/json_read.h"
#include "features/chats/data/change.h"

#include <QList>
#include <QString>

#include <optional>

namespace veltro {

// The records a message carries. Their JSON keys are their field names. Readers (`fromContent`,
// `fromJson`) are lenient and throw `JsonReadError` only where a value has a type that makes the
// whole message unreadable; writers (`toContent`, `toJson`) give the stored form.

struct MessageMedia {
    std::optional<QString> attachmentId{};
    std::optional<QString> caption{};
    std::optional<QString> mime{};
    std::optional<qint64> width{};
    std::optional<qint64> height{};
    std::optional<qint64> size{};
    std::optional<qint64> durationMs{};
    std::optional<QString> thumbAttachmentId{};
    std::optional<QString> name{};
    std::optional<QString> mediaGroupId{};

    friend bool operator==(const MessageMedia&, const MessageMedia&) = default;

    // None unless `content` is an object holding one of "attachmentId", "caption" and "mime".
    static std::optional<MessageMedia> fromContent(const Json& content);
    Json toContent() const;
    MessageMedia copyWith(Change<QString> attachmentId) const;
};

struct PollOption {
    QString id{};
    qint64 idx = 0;
    QString text{};
    qint64 count = 0;

    friend bool operator==(const PollOption&, const PollOption&) = default;

    static PollOption fromJson(const Json& object);
    Json toJson() const;
    PollOption copyWith(qint64 newCount) const;
};

struct PollData {
    QString pollId{};
    QString question{};
    QList<PollOption> options{};
    bool multi = false;
    bool anonymous = false;
    std::optional<DateTime> closedAt{};
    QList<QString> myOptionIds{};
    qint64 totalVoters = 0;

    friend bool operator==(const PollData&, const PollData&) = default;

    // None unless `content` is an object with a "pollId".
    static std::optional<PollData> fromContent(const Json& content);
    Json toContent() const;

    bool isChosen(const QString& optionId) const { return myOptionIds.contains(optionId); }
    qint64 totalVotes() const;

    struct Changes {
        QList<PollOption> options{};
        qint64 totalVoters = 0;
        std::optional<QList<QString>> myOptionIds{};
        Change<DateTime> closedAt{};
    };
    PollData copyWith(const Changes& changes) const;
};

struct LocationData {
    double lat = 0;
    double lon = 0;
    bool live = false;
    std::optional<DateTime> expiresAt{};
    std::optional<DateTime> updatedAt{};

    friend bool operator==(const LocationData&, const LocationData&) = default;

    // None unless "lat" and "lon" are both numbers.
    static std::optional<LocationData> fromContent(const Json& content);
    Json toContent() const;

    // A live location whose end lies after `now`.
    bool isLiveActive(DateTime now = DateTime::now()) const;

    struct Changes {
        double lat = 0;
        double lon = 0;
        bool live = false;
        std::optional<DateTime> updatedAt{};
        Change<DateTime> expiresAt{};
    };
    LocationData copyWith(const Changes& changes) const;
};

struct CallData {
    QString callId{};
    bool video = false;
    QString status = QStringLiteral("ended");
    std::optional<qint64> durationMs{};

    friend bool operator==(const CallData&, const CallData&) = default;

    // None when "callId" is absent.
    static std::optional<CallData> fromContent(const Json& content);
    Json toContent() const;
};

struct SystemEventData {
    QString event{};
    QString actorId{};
    std::optional<QString> targetId{};
    std::optional<QString> title{};

    friend bool operator==(const SystemEventData&, const SystemEventData&) = default;

    // None unless `content` is an object with an "event".
    static std::optional<SystemEventData> fromContent(const Json& content);
    Json toContent() const;
};

struct LinkPreview {
    QString url{};
    std::optional<QString> title{};
    std::optional<QString> description{};
    std::optional<QString> image{};
    std::optional<QString> siteName{};

    friend bool operator==(const LinkPreview&, const LinkPreview&) = default;

    // Reads the object under "linkPreview"; none unless it has a non-empty "url".
    static std::optional<LinkPreview> fromContent(const Json& content);
    Json toContent() const;
};

struct ForwardInfo {
    std::optional<QString> chatId{};
    QString senderId{};
    QString senderName{};
    std::optional<qint64> origSeq{};

    friend bool operator==(const ForwardInfo&, const ForwardInfo&) = default;

    // Reads the object under "forwardedFrom"; none unless it has a non-empty "senderId".
    static std::optional<ForwardInfo> fromContent(const Json& content);
    Json toContent() const;
};

struct MessageReaction {
    QString emoji{};
    qint64 count = 0;
    bool mine = false;

    friend bool operator==(const MessageReaction&, const MessageReaction&) = default;

    static MessageReaction fromJson(const Json& object);
    // Empty unless `value` is a list; skips non-objects and drops empty emoji and counts <= 0.
    static QList<MessageReaction> listFromJson(const Json& value);
    Json toJson() const;
    MessageReaction copyWith(qint64 newCount, bool newMine) const;

    // The stored reactions text: a JSON array of `toJson` objects in list order.
    static QString encodeList(const QList<MessageReaction>& reactions);
    // Never fails: none, empty or non-JSON text gives the empty list.
    static QList<MessageReaction> decodeList(const std::optional<QString>& text);
};

}  // namespace veltro
