/*
 * Stores uploaded media in the database and serves it back through signed, expiring URLs. An
 * upload takes three steps: a ticket creates the row and returns PUT URLs, the bytes arrive at
 * those URLs, and a call to complete closes the upload. Reading takes two: a signed-in user asks
 * for a URL, which is where visibility is checked, and the bytes are then fetched with that URL
 * alone. The /media-files routes have no bearer, so signature() and checkSigned() carry the
 * permission from the API call to the transfer.
 */
#include "media/media_routes.h"

#include "accounts/users.h"
#include "http/api_error.h"
#include "http/json_fields.h"
#include "http/router.h"
#include "server_context.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrlQuery>

namespace veltro::server {

namespace {
// Everything the URL grants goes into the signed text, for example "put|<id>|main|160". A URL for
// uploading therefore cannot be turned into one for reading, for the other part or for a later
// expiry.
QByteArray signature(ServerContext& ctx, const QString& op, const QString& mediaId,
                     const QString& part, qint64 expires) {
    const QByteArray input =
        QStringLiteral("%1|%2|%3|%4").arg(op).arg(mediaId).arg(part).arg(expires).toUtf8();
    return hmacSha256(ctx.secret, input).toHex();
}

// Checks the signature and the expiry of a media URL; throws 403 otherwise.
void checkSigned(ServerContext& ctx, const HttpRequest& req, const QString& op,
                 const QString& mediaId, const QString& part) {
    bool ok = false;
    const qint64 expires = req.queryText("expires").toLongLong(&ok);
    const QByteArray given = req.queryText("sig").toLatin1();
    const QByteArray expected = signature(ctx, op, mediaId, part, expires);
    // The loop runs over the whole common length instead of stopping at the first difference, so
    // its duration does not tell how many characters were right. Unequal lengths start diff at 1,
    // and the OR never clears it.
    char diff = given.size() == expected.size() ? 0 : 1;
    for (qsizetype i = 0; i < std::min(given.size(), expected.size()); ++i)
        diff |= char(given[i] ^ expected[i]);
    // An unreadable "expires" was signed as 0 above; ok makes sure it is refused here.
    if (!ok || diff != 0 || req.queryText("op") != op) {
        throw ApiError(403, QStringLiteral("invalid_signature"),
                       QStringLiteral("the URL's signature does not match"));
    }
    // Expiry is in seconds, the clock in milliseconds: expires 160 stops working when the clock
    // reaches 160000. Tested after the signature, so "url_expired" is said only of a URL whose
    // signature matched.
    if (expires * 1000 <= ctx.clock.nowMs()) {
        throw ApiError(403, QStringLiteral("url_expired"), QStringLiteral("the URL has expired"));
    }
}

QString checkedPart(const QString& part) {
    if (part != QLatin1String("main") && part != QLatin1String("thumb")) throw notFound();
    return part;
}

// Returns -1 for an absent or null field, which orNull() turns into an empty value for the
// database. Zero is a real value and stays 0.
qint64 optionalNonNegative(const QJsonObject& body, const QString& key) {
    if (!body.contains(key) || body.value(key).isNull()) return -1;
    const qint64 value = requireInteger(body, key);
    if (value < 0) throw badRequest(QStringLiteral("%1 must not be negative").arg(key));
    return value;
}

QVariant orNull(qint64 value) {
    return value < 0 ? QVariant() : QVariant(value);
}

QString checkedMime(const QString& mime) {
    // The type is later sent as the Content-Type header. "Image/PNG" is accepted and stored as
    // "image/png"; "text/plain; charset=utf-8" is refused, since parameters are not part of the
    // pattern.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9.+-]+/[A-Za-z0-9.+-]+$"));
    if (!pattern.match(mime).hasMatch()) throw badRequest(QStringLiteral("mime: not a media type"));
    return mime.toLower();
}

// Serves one byte range ("bytes=a-b", "bytes=a-", "bytes=-n") or the whole body.
// Uploaded bytes are the users' own: a browser saves them instead of showing them as a page of
// this origin, and never guesses a more active type than the stored one.
HttpResponse rangeResponse(const HttpRequest& req, const QString& mime, const QByteArray& data) {
    const QByteArray range = req.header("range");
    HttpResponse response = HttpResponse::bytes(mime.toLatin1(), data);
    response.headers.append(qMakePair(QByteArray("Accept-Ranges"), QByteArray("bytes")));
    response.headers.append(qMakePair(QByteArray("Content-Disposition"), QByteArray("attachment")));
    response.headers.append(qMakePair(QByteArray("X-Content-Type-Options"), QByteArray("nosniff")));
    // The three headers above are set before the range is looked at, so whole and partial answers
    // both carry them.
    if (range.isEmpty()) return response;
    static const QRegularExpression pattern(QStringLiteral("^bytes=(\\d*)-(\\d*)$"));
    const auto match = pattern.match(QString::fromLatin1(range.trimmed()));
    const qint64 size = data.size();
    // -1 means no usable range: "bytes=-" and a list such as "bytes=0-1,5-6" leave it so and end
    // in the 416 below.
    qint64 first = -1, last = -1;
    if (match.hasMatch()) {
        const QString a = match.captured(1), b = match.captured(2);
        if (!a.isEmpty()) {
            first = a.toLongLong();
            // An end past the data is cut to the last byte: of 1000 bytes, "bytes=900-5000" gives
            // 900 to 999.
            last = b.isEmpty() ? size - 1 : std::min(b.toLongLong(), size - 1);
        } else if (!b.isEmpty()) {
            // The last n bytes: of 1000, "bytes=-200" starts at 800, and "bytes=-5000" is held at
            // 0 and gives them all.
            first = std::max<qint64>(0, size - b.toLongLong());
            last = size - 1;
        }
    }
    // Also catches "bytes=-0", where first is 1000 and last 999, and any range of empty data,
    // where last is -1.
    if (first < 0 || first > last || first >= size) {
        HttpResponse refused = HttpResponse::error(416, QStringLiteral("range_not_satisfiable"),
                                                   QStringLiteral("bad range"));
        // Tells the client the real size, so that it can ask again with a range that fits.
        refused.headers.append(
            qMakePair(QByteArray("Content-Range"), "bytes */" + QByteArray::number(size)));
        return refused;
    }
    response.status = 206;
    // Both ends are inclusive, hence the + 1: 900 to 999 is 100 bytes.
    response.body = data.mid(first, last - first + 1);
    response.headers.append(
        qMakePair(QByteArray("Content-Range"),
                  QStringLiteral("bytes %1-%2/%3").arg(first).arg(last).arg(size).toLatin1()));
    return response;
}
}  // namespace

QString newAttachmentId() {
    return randomToken(16);
}

// Visible to the owner, to everyone if it is an avatar by kind or in use by a user or a chat, and
// to members of a chat with a message that carries it. Membership is looked up at each call.
// Whether the upload is finished is not tested here; callers do that. The values follow the
// question marks in order, so a changed condition needs the list changed with it.
bool mediaVisibleTo(ServerContext& ctx, const QString& key, qint64 userId) {
    return ctx.db
        .scalar(
            "SELECT 1 FROM media WHERE attachment_id = ? AND (owner_id = ? OR kind = 'avatar'"
            " OR EXISTS (SELECT 1 FROM users WHERE avatar_key = ?)"
            " OR EXISTS (SELECT 1 FROM chats WHERE avatar_key = ?)"
            " OR EXISTS (SELECT 1 FROM messages msg JOIN members m ON m.chat_id = msg.chat_id"
            "   WHERE m.user_id = ? AND json_extract(msg.content, '$.attachmentId') = ?))",
            {key, userId, key, key, userId, key})
        .has_value();
}

QString acceptedAttachment(ServerContext& ctx, const QString& key, qint64 userId,
                           AttachmentUse use) {
    const bool usable = use == AttachmentUse::Own
                            ? ctx.db
                                  .scalar(
                                      "SELECT 1 FROM media WHERE attachment_id = ? AND"
                                      " owner_id = ?",
                                      {key, userId})
                                  .has_value()
                            : mediaVisibleTo(ctx, key, userId);
    // The same answer whether the id exists or not: a refusal tells nothing about other uploads.
    if (!usable) throw forbidden(QStringLiteral("not your attachment"));
    // Reached only by users who may use the attachment, so the unfinished state is not told to
    // others.
    if (!ctx.db.scalar("SELECT completed FROM media WHERE attachment_id = ?", {key}).value_or(0))
        throw badRequest(QStringLiteral("the upload is not finished"));
    return key;
}

QUrl signedMediaUrl(ServerContext& ctx, const QString& op, const QString& mediaId,
                    const QString& part) {
    // Whole seconds, rounded down: at 100900 ms with a lifetime of 60 the URL carries expires=160.
    const qint64 expires = ctx.clock.nowMs() / 1000 + ctx.options.mediaUrlLifetimeSeconds;
    QUrl url = ctx.origin;
    // The path must keep the shape of the "/media-files/{}/{}" routes, and the query the names
    // that checkSigned() reads.
    url.setPath(QStringLiteral("/media-files/%1/%2").arg(mediaId).arg(part));
    QUrlQuery query;
    query.addQueryItem("op", op);
    query.addQueryItem("expires", QString::number(expires));
    query.addQueryItem("sig", QString::fromLatin1(signature(ctx, op, mediaId, part, expires)));
    url.setQuery(query);
    return url;
}

// The handlers hold ctx by reference, so the context must outlive the router.
void registerMediaRoutes(Router& router, ServerContext& ctx) {
    router.add("POST", "/api/v1/media/uploads", [&](HttpRequest& req) {
        static const QSet<QString> kinds{"photo", "video", "file", "voice", "video_note", "avatar"};
        const QJsonObject body = req.jsonObject();
        const QString kind = requireString(body, "kind");
        if (!kinds.contains(kind)) throw badRequest(QStringLiteral("unknown kind %1").arg(kind));
        const QString mime =
            checkedMime(optionalString(body, "mime").value_or("application/octet-stream"));
        // The size is declared before any byte is sent, and the PUT route later holds the upload
        // to it exactly.
        const qint64 size = requireInteger(body, "size");
        if (size < 0 || size > ctx.options.maxUploadBytes)
            throw badRequest(QStringLiteral("size out of range"));
        const qint64 width = optionalNonNegative(body, "width");
        const qint64 height = optionalNonNegative(body, "height");
        const qint64 duration = optionalNonNegative(body, "durationMs");
        // Stays invalid when no thumbnail is announced; then no thumbnail URL is issued and the
        // PUT route refuses that part.
        QVariant thumbMime;
        if (body.contains("thumb") && !body.value("thumb").isNull()) {
            const QJsonObject thumb = requireObject(body, "thumb");
            thumbMime = checkedMime(optionalString(thumb, "mime").value_or("image/jpeg"));
        }
        const QString id = newAttachmentId();
        // The row exists before its bytes do. It ties the id to its owner, which complete checks
        // later.
        ctx.db.exec(
            "INSERT INTO media (attachment_id, owner_id, kind, mime, size, width, height,"
            " duration_ms, thumb_mime, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {id, req.userId, kind, mime, size, orNull(width), orNull(height), orNull(duration),
             thumbMime, ctx.clock.nowMs()});
        QJsonObject ticket{{"attachmentId", id},
                           {"uploadUrl", signedMediaUrl(ctx, "put", id, "main").toString()}};
        if (thumbMime.isValid())
            ticket.insert("thumbUploadUrl", signedMediaUrl(ctx, "put", id, "thumb").toString());
        return HttpResponse::json(ticket);
    });

    router.add("PUT", "/media-files/{}/{}", [&](HttpRequest& req) {
        const QString id = req.args[0];
        const QString part = checkedPart(req.args[1]);
        // The signature stands in for a sign-in here: no bearer is read on this path, so
        // req.userId is not set.
        checkSigned(ctx, req, "put", id, part);
        Statement st(ctx.db,
                     "SELECT size, thumb_mime, completed FROM media WHERE attachment_id = ?");
        st.bind(id);
        if (!st.next()) throw notFound(QStringLiteral("no such media"));
        // A finished upload can no longer change. Until then a repeated PUT replaces the earlier
        // bytes, so a client may retry.
        if (st.integer(2) != 0)
            throw ApiError(409, QStringLiteral("already_completed"),
                           QStringLiteral("the upload is finished"));
        if (part == QLatin1String("main")) {
            // For a declared size of 1000, a body of 999 bytes is refused, so a cut-off upload is
            // not stored.
            if (req.body.size() != st.integer(0)) {
                throw badRequest(QStringLiteral("expected %1 bytes, got %2")
                                     .arg(st.integer(0))
                                     .arg(req.body.size()));
            }
            ctx.db.exec("UPDATE media SET data = ? WHERE attachment_id = ?", {req.body, id});
        } else {
            if (st.isNull(1)) throw notFound(QStringLiteral("this upload has no thumbnail"));
            // The ticket does not declare a thumbnail's size, so just the general limit applies.
            if (req.body.size() > ctx.options.maxUploadBytes)
                throw badRequest(QStringLiteral("thumbnail too large"));
            ctx.db.exec("UPDATE media SET thumb = ? WHERE attachment_id = ?", {req.body, id});
        }
        return HttpResponse::ok();
    });

    router.add("POST", "/api/v1/media/uploads/{}/complete", [&](HttpRequest& req) {
        const QString id = req.args[0];
        Statement st(
            ctx.db,
            "SELECT owner_id, kind, mime, size, width, height, duration_ms, data IS NOT NULL"
            " FROM media WHERE attachment_id = ?");
        st.bind(id);
        // Someone else's upload gets the same answer as an unknown id.
        if (!st.next() || st.integer(0) != req.userId)
            throw notFound(QStringLiteral("no such upload"));
        // Column 7 is the "data IS NOT NULL" test. Only the main bytes are required; a thumbnail
        // that was announced but not sent does not hold the upload back.
        if (st.integer(7) == 0) {
            throw ApiError(409, QStringLiteral("upload_incomplete"),
                           QStringLiteral("the bytes were not uploaded"));
        }
        // Calling complete again is harmless: it sets the same flag and returns the same
        // attachment.
        ctx.db.exec("UPDATE media SET completed = 1 WHERE attachment_id = ?", {id});
        QJsonObject attachment{
            {"id", id}, {"kind", st.text(1)}, {"mime", st.text(2)}, {"size", st.integer(3)}};
        // Values not given with the ticket are left out of the answer instead of being sent as
        // null.
        if (!st.isNull(4)) attachment.insert("width", st.integer(4));
        if (!st.isNull(5)) attachment.insert("height", st.integer(5));
        if (!st.isNull(6)) attachment.insert("durationMs", st.integer(6));
        return HttpResponse::json(QJsonObject{{"attachment", attachment}});
    });

    router.add("GET", "/api/v1/media/{}/url", [&](HttpRequest& req) {
        const QString id = req.args[0];
        Statement st(ctx.db,
                     "SELECT completed, thumb IS NOT NULL FROM media WHERE attachment_id = ?");
        st.bind(id);
        // Unknown, unfinished and not visible all give the same 404, so the answer does not reveal
        // that an id exists.
        if (!st.next() || st.integer(0) == 0 || !mediaVisibleTo(ctx, id, req.userId)) {
            throw notFound(QStringLiteral("no such media"));
        }
        QJsonObject urls{{"url", signedMediaUrl(ctx, "get", id, "main").toString()}};
        // Depends on the stored bytes, not on the announced type, so a thumbnail that never
        // arrived gets no URL.
        if (st.integer(1) != 0)
            urls.insert("thumbUrl", signedMediaUrl(ctx, "get", id, "thumb").toString());
        return HttpResponse::json(urls);
    });

    router.add("GET", "/media-files/{}/{}", [&](HttpRequest& req) {
        const QString id = req.args[0];
        const QString part = checkedPart(req.args[1]);
        // Visibility was decided when the URL was issued and is not looked up again; the URL works
        // for whoever holds it until it expires.
        checkSigned(ctx, req, "get", id, part);
        Statement st(
            ctx.db,
            "SELECT mime, thumb_mime, data, thumb, completed FROM media WHERE attachment_id = ?");
        st.bind(id);
        if (!st.next() || st.integer(4) == 0) throw notFound(QStringLiteral("no such media"));
        const bool thumb = part == QLatin1String("thumb");
        if (thumb && st.isNull(3)) throw notFound(QStringLiteral("no thumbnail"));
        // Type and bytes are picked by column number, 0 and 2 for main, 1 and 3 for the thumbnail,
        // so the order in the SELECT must not change alone.
        return rangeResponse(req, thumb ? st.text(1) : st.text(0), st.blob(thumb ? 3 : 2));
    });
}

}  // namespace veltro::server
