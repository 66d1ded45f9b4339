#include "chats/message_content.h"

#include "clock.h"
#include "http/api_error.h"
#include "http/json_fields.h"
#include "media/media_routes.h"
#include "server_context.h"

#include <QSet>

#include <cmath>

namespace veltro::server {

namespace {
constexpr int kMaxText = 4096;
constexpr int kMaxCaption = 1024;

const QSet<QString>& mediaKinds() {
    static const QSet<QString> kinds{"photo", "video", "file", "voice", "video_note"};
    return kinds;
}

void checkReplyAndForward(ServerContext& ctx, qint64 chatId, const QJsonObject& content) {
    if (content.contains("replyToSeq")) {
        const qint64 seq = requireInteger(content, "replyToSeq");
        const qint64 last =
            ctx.db.scalar("SELECT last_seq FROM chats WHERE id = ?", {chatId}).value_or(0);
        if (seq < 1 || seq > last)
            throw badRequest(QStringLiteral("replyToSeq is not a message of this chat"));
    }
    if (content.contains("forwardedFrom")) {
        const QJsonObject from = requireObject(content, "forwardedFrom");
        if (requireString(from, "senderId").isEmpty())
            throw badRequest(QStringLiteral("forwardedFrom.senderId required"));
        requireString(from, "senderName");
    }
}

void completeAttachment(ServerContext& ctx, qint64 senderId, QJsonObject& content, bool forwarded) {
    // A forward reuses an attachment the sender can see; otherwise it must be their own upload.
    const QString id = acceptedAttachment(ctx, requireString(content, "attachmentId"), senderId,
                                          forwarded ? AttachmentUse::Visible : AttachmentUse::Own);
    Statement st(
        ctx.db, "SELECT mime, size, width, height, duration_ms FROM media WHERE attachment_id = ?");
    st.bind(id);
    st.next();
    content.insert("mime", st.text(0));
    if (!content.contains("size")) content.insert("size", st.integer(1));
    if (!st.isNull(2)) content.insert("width", st.integer(2));
    if (!st.isNull(3)) content.insert("height", st.integer(3));
    if (!st.isNull(4) && !content.contains("durationMs"))
        content.insert("durationMs", st.integer(4));
}
}  // namespace

QJsonObject checkedContent(ServerContext& ctx, qint64 chatId, qint64 senderId, const QString& kind,
                           const QJsonObject& given, qint64 now) {
    QJsonObject content = given;
    checkReplyAndForward(ctx, chatId, content);
    // Whatever a message carries as "attachmentId" becomes visible to the chat's members.
    if (content.contains("attachmentId") && !mediaKinds().contains(kind))
        throw badRequest(QStringLiteral("a %1 message carries no attachment").arg(kind));
    if (kind == QLatin1String("text")) {
        const QString text = requireString(content, "text");
        if (text.trimmed().isEmpty()) throw badRequest(QStringLiteral("empty text"));
        if (text.size() > kMaxText) throw badRequest(QStringLiteral("text too long"));
        return content;
    }
    if (mediaKinds().contains(kind)) {
        if (const auto caption = optionalString(content, "caption");
            caption && caption->size() > kMaxCaption) {
            throw badRequest(QStringLiteral("caption too long"));
        }
        if (kind == QLatin1String("voice")) content.remove("caption");
        if (content.contains("durationMs") && requireInteger(content, "durationMs") < 0) {
            throw badRequest(QStringLiteral("durationMs must not be negative"));
        }
        if (content.contains("name")) requireString(content, "name");
        completeAttachment(ctx, senderId, content, content.contains("forwardedFrom"));
        return content;
    }
    if (kind == QLatin1String("location")) {
        const double lat = requireNumber(content, "lat");
        const double lon = requireNumber(content, "lon");
        if (std::fabs(lat) > 90 || std::fabs(lon) > 180)
            throw badRequest(QStringLiteral("lat/lon out of range"));
        if (optionalBool(content, "live", false)) {
            const qint64 period = requireInteger(content, "livePeriodMs");
            if (period <= 0 || period > 24LL * 3600 * 1000)
                throw badRequest(QStringLiteral("livePeriodMs out of range"));
            content.insert("expiresAt", isoTime(now + period));
            content.insert("updatedAt", isoTime(now));
        }
        return content;
    }
    if (kind == QLatin1String("poll")) {
        const QString question = requireString(content, "question").trimmed();
        if (question.isEmpty() || question.size() > 300)
            throw badRequest(QStringLiteral("question required"));
        const QJsonArray options = requireArray(content, "options");
        if (options.size() < 2 || options.size() > 10)
            throw badRequest(QStringLiteral("2 to 10 options"));
        for (const QJsonValue& option : options) {
            if (!option.isString() || option.toString().trimmed().isEmpty()) {
                throw badRequest(QStringLiteral("options must be non-empty texts"));
            }
        }
        optionalBool(content, "multi", false);
        optionalBool(content, "anonymous", false);
        content.insert("question", question);
        return content;
    }
    throw badRequest(QStringLiteral("kind %1 cannot be sent").arg(kind));
}

}  // namespace veltro::server
