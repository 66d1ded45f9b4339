/*
 * Turns what a client sent into the content that gets stored. checkedContent picks one builder by
 * kind; each builder starts from an empty object and copies just the fields it knows, so unknown
 * fields never reach the database. Reply and forward details are added afterwards for the kinds
 * that may have them. Input that breaks a rule throws, whereas a forward origin that cannot be
 * confirmed is silently left out.
 */
#include "chats/message_content.h"

#include "chats/forward_origin.h"
#include "clock.h"
#include "http/api_error.h"
#include "http/json_fields.h"
#include "media/media_routes.h"
#include "server_context.h"

#include <QSet>

#include <cmath>

namespace veltro::server {

namespace {
// Text limits are compared with QString::size(), which counts UTF-16 units, so many an emoji
// counts as two or more.
constexpr int kMaxFileName = 255;
constexpr int kMaxMediaGroupId = 64;
constexpr int kMaxQuestion = 300;
constexpr int kMaxOptionText = 100;
constexpr int kMinOptions = 2;
constexpr int kMaxOptions = 10;

// Besides choosing the builder, this set decides which kinds may carry an attachmentId at all, so
// a new attachment kind has to be added here.
const QSet<QString>& mediaKinds() {
    static const QSet<QString> kinds{"photo", "video", "file", "voice", "video_note"};
    return kinds;
}

// An optional text of the sender's content, refused when it is not text or longer than `limit`.
std::optional<QString> limitedText(const QJsonObject& given, const QString& key, int limit) {
    // A text of exactly `limit` units passes: with kMaxCaption, 1024 is kept and 1025 refused.
    const auto text = optionalString(given, key);
    if (text && text->size() > limit) throw badRequest(QStringLiteral("%1 too long").arg(key));
    return text;
}

void keepReply(ServerContext& ctx, qint64 chatId, const QJsonObject& given, QJsonObject& content) {
    if (!given.contains("replyToSeq")) return;
    const qint64 seq = requireInteger(given, "replyToSeq");
    // Seqs run from 1 to last_seq, so with last_seq 40 a reply to 40 passes and one to 41 fails. A
    // missing chat counts as 0, which refuses every reply. Only the range is tested, so a reply to
    // a deleted message is accepted.
    const qint64 last =
        ctx.db.scalar("SELECT last_seq FROM chats WHERE id = ?", {chatId}).value_or(0);
    if (seq < 1 || seq > last)
        throw badRequest(QStringLiteral("replyToSeq is not a message of this chat"));
    content.insert("replyToSeq", seq);
}

// Only an origin the sender can read is kept, and with its real sender; any other is dropped.
void keepForward(ServerContext& ctx, qint64 senderId, const QJsonObject& given,
                 QJsonObject& content) {
    if (!given.contains("forwardedFrom")) return;
    const QJsonObject claimed = requireObject(given, "forwardedFrom");
    // The claim must name a sender, yet that value is not stored: checkedForwardOrigin reads only
    // chatId and origSeq from it.
    if (requireString(claimed, "senderId").isEmpty())
        throw badRequest(QStringLiteral("forwardedFrom.senderId required"));
    requireString(claimed, "senderName");
    if (const auto origin = checkedForwardOrigin(ctx, senderId, claimed))
        content.insert("forwardedFrom", *origin);
}

QJsonObject textContent(const QJsonObject& given) {
    const QString text = requireString(given, "text");
    // Trimming serves only the test for emptiness; the text is stored with its outer spaces and
    // line breaks.
    if (text.trimmed().isEmpty()) throw badRequest(QStringLiteral("empty text"));
    if (text.size() > kMaxMessageText) throw badRequest(QStringLiteral("text too long"));
    return QJsonObject{{"text", text}};
}

QJsonObject mediaContent(ServerContext& ctx, qint64 senderId, const QString& kind,
                         const QJsonObject& given) {
    QJsonObject content;
    // A forward reuses an attachment the sender can see; otherwise it must be their own upload.
    const QString id = acceptedAttachment(
        ctx, requireString(given, "attachmentId"), senderId,
        given.contains("forwardedFrom") ? AttachmentUse::Visible : AttachmentUse::Own);
    content.insert("attachmentId", id);
    if (kind != QLatin1String("voice")) {  // a voice message never has a caption
        if (const auto caption = limitedText(given, "caption", kMaxCaption))
            content.insert("caption", *caption);
    }
    if (kind == QLatin1String("photo") || kind == QLatin1String("video")) {
        if (const auto group = limitedText(given, "mediaGroupId", kMaxMediaGroupId))
            content.insert("mediaGroupId", *group);
    }
    if (kind == QLatin1String("file")) {
        if (const auto name = limitedText(given, "name", kMaxFileName))
            content.insert("name", *name);
    }
    const bool timed = kind == QLatin1String("voice") || kind == QLatin1String("video_note");
    // A duration sent by the client wins over the recorded one, which below only fills the gap:
    // 3000 sent and 3120 recorded stores 3000.
    if (timed && given.contains("durationMs")) {
        const qint64 duration = requireInteger(given, "durationMs");
        if (duration < 0) throw badRequest(QStringLiteral("durationMs must not be negative"));
        content.insert("durationMs", duration);
    }
    // What the upload recorded: bubbles size themselves from it.
    Statement st(
        ctx.db, "SELECT mime, size, width, height, duration_ms FROM media WHERE attachment_id = ?");
    st.bind(id);
    st.next();
    content.insert("mime", st.text(0));
    content.insert("size", st.integer(1));
    // Unknown dimensions are left out instead of stored as 0, so a reader can tell them from real
    // values.
    if (!st.isNull(2)) content.insert("width", st.integer(2));
    if (!st.isNull(3)) content.insert("height", st.integer(3));
    if (!st.isNull(4) && !content.contains("durationMs"))
        content.insert("durationMs", st.integer(4));
    return content;
}

QJsonObject locationContent(const QJsonObject& given, qint64 now) {
    const double lat = requireNumber(given, "lat");
    const double lon = requireNumber(given, "lon");
    // The limits themselves are valid: latitude 90 and longitude -180 pass.
    if (std::fabs(lat) > 90 || std::fabs(lon) > 180)
        throw badRequest(QStringLiteral("lat/lon out of range"));
    QJsonObject content{{"lat", lat}, {"lon", lon}};
    if (optionalBool(given, "live", false)) {
        const qint64 period = requireInteger(given, "livePeriodMs");
        // A live location lasts more than 0 ms and at most 24 hours.
        if (period <= 0 || period > 24LL * 3600 * 1000)
            throw badRequest(QStringLiteral("livePeriodMs out of range"));
        content.insert("live", true);
        content.insert("livePeriodMs", period);
        // The end is fixed from the server's time: a period of 900000 ms sent at 12:00 expires at
        // 12:15. The update_location handler compares against this text later and does not extend
        // it.
        content.insert("expiresAt", isoTime(now + period));
        content.insert("updatedAt", isoTime(now));
    }
    return content;
}

// Only checks and trims. The send_message handler creates the poll's rows from the result and adds
// the pollId before the message is stored.
QJsonObject pollContent(const QJsonObject& given) {
    const QString question = requireString(given, "question").trimmed();
    if (question.isEmpty()) throw badRequest(QStringLiteral("question required"));
    if (question.size() > kMaxQuestion) throw badRequest(QStringLiteral("question too long"));
    const QJsonArray options = requireArray(given, "options");
    if (options.size() < kMinOptions || options.size() > kMaxOptions)
        throw badRequest(QStringLiteral("%1 to %2 options").arg(kMinOptions).arg(kMaxOptions));
    QJsonArray texts;
    for (const QJsonValue& option : options) {
        const QString text = option.toString().trimmed();
        // toString() gives an empty text for a number or null, so [1, 2] is refused rather than
        // converted.
        if (!option.isString() || text.isEmpty()) {
            throw badRequest(QStringLiteral("options must be non-empty texts"));
        }
        if (text.size() > kMaxOptionText) throw badRequest(QStringLiteral("option too long"));
        texts.append(text);
    }
    return QJsonObject{{"question", question},
                       {"options", texts},
                       {"multi", optionalBool(given, "multi", false)},
                       {"anonymous", optionalBool(given, "anonymous", false)}};
}
}  // namespace

// Kinds without a branch are refused, which also keeps clients from sending a "system" message, a
// kind the server writes itself.
QJsonObject checkedContent(ServerContext& ctx, qint64 chatId, qint64 senderId, const QString& kind,
                           const QJsonObject& given, qint64 now) {
    // Whatever a message carries as "attachmentId" becomes visible to the chat's members.
    if (given.contains("attachmentId") && !mediaKinds().contains(kind))
        throw badRequest(QStringLiteral("a %1 message carries no attachment").arg(kind));
    // The stored content is built from the fields the kind defines; the rest of what the sender
    // wrote is dropped. Link previews and mention lists are the server's to make, and this
    // server makes none.
    QJsonObject content;
    const bool text = kind == QLatin1String("text");
    if (text) {
        content = textContent(given);
    } else if (mediaKinds().contains(kind)) {
        content = mediaContent(ctx, senderId, kind, given);
    } else if (kind == QLatin1String("location")) {
        content = locationContent(given, now);
    } else if (kind == QLatin1String("poll")) {
        // Returns before the reply and forward steps, so a poll carries neither.
        return pollContent(given);
    } else {
        throw badRequest(QStringLiteral("kind %1 cannot be sent").arg(kind));
    }
    keepReply(ctx, chatId, given, content);
    // A location may be a reply but not a forward: its "forwardedFrom" is ignored.
    if (text || mediaKinds().contains(kind)) keepForward(ctx, senderId, given, content);
    return content;
}

}  // namespace veltro::server
