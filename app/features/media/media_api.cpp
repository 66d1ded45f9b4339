/*
 * Speaks the media part of the server's API: it asks for an upload ticket, puts the file's bytes
 * to the address in the ticket, reports completion and fetches download addresses. JSON calls go
 * through the shared API client, while putFile uses a network manager of its own because the
 * target is a full address from the ticket. Replies are checked as they are read, so a ticket or
 * address pair reaches the caller only if its addresses passed.
 */
#include "features/media/media_api.h"

#include "core/api/api_call.h"
#include "core/api/api_client.h"
#include "core/config/api_origin.h"
#include "core/data/json_read.h"
#include "core/logging/log_categories.h"

#include <QCoroSignal>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <stdexcept>

namespace veltro {

namespace {
// A JSON null counts as missing, just like an absent key; the error names the key.
QString requiredText(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) {
        throw JsonReadError(std::string("media reply: missing ") + key);
    }
    return json_read::textForm(fromQJson(value));
}

std::optional<QString> optionalText(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    return json_read::textForm(fromQJson(value));
}

// The file goes only where the client would send its own requests; any other address (a
// file: one would overwrite a local file) fails the upload before a byte is written.
void requireUploadTarget(const QString& address) {
    // Strict parsing leaves a malformed address invalid instead of repairing it into something
    // that might pass.
    if (ApiOrigin::allowsTransport(QUrl(address, QUrl::StrictMode))) return;
    qCDebug(lcMedia).noquote() << QStringLiteral("upload address refused: ") + address;
    throw ApiException::unknown();
}

// Image views load these addresses: only web addresses, never local files or resources.
void requireWebAddress(const QString& address) {
    const QString scheme = QUrl(address, QUrl::StrictMode).scheme().toLower();
    if (scheme == QLatin1String("https") || scheme == QLatin1String("http")) return;
    qCDebug(lcMedia).noquote() << QStringLiteral("media address refused: ") + address;
    throw ApiException::unknown();
}

QJsonObject replyObject(const QJsonValue& reply) {
    if (!reply.isObject()) throw JsonReadError("media reply: not an object");
    return reply.toObject();
}

UploadTicket readUploadTicket(const QJsonValue& answer) {
    const QJsonObject reply = replyObject(answer);
    UploadTicket ticket{requiredText(reply, "attachmentId"), requiredText(reply, "uploadUrl"),
                        optionalText(reply, "thumbUploadUrl")};
    // Both addresses are checked before the ticket is returned, so a bad thumbnail address fails
    // the whole upload, main file included.
    requireUploadTarget(ticket.uploadUrl);
    if (ticket.thumbUploadUrl) requireUploadTarget(*ticket.thumbUploadUrl);
    return ticket;
}

MediaUrls readMediaUrls(const QJsonValue& answer) {
    const QJsonObject reply = replyObject(answer);
    MediaUrls urls{requiredText(reply, "url"), optionalText(reply, "thumbUrl")};
    requireWebAddress(urls.url);
    if (urls.thumbUrl) requireWebAddress(*urls.thumbUrl);
    return urls;
}

}  // namespace

MediaApi::MediaApi(std::shared_ptr<ApiClient> client, MediaApiSettings settings, QObject* parent)
    : QObject(parent), m_client(std::move(client)), m_settings(settings) {
    // The address was checked when the ticket was read, and following a redirect would carry the
    // file to one that was not. A 3xx answer therefore ends in putFile as a failed response.
    m_plain.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

QCoro::Task<UploadTicket> MediaApi::createUpload(UploadRequest request) {
    nlohmann::ordered_json body{{"kind", request.kind.toStdString()},
                                {"mime", request.mime.toStdString()},
                                {"size", request.size}};
    // Absent values are left out of the body rather than sent as null.
    if (request.width) body["width"] = *request.width;
    if (request.height) body["height"] = *request.height;
    if (request.durationMs) body["durationMs"] = *request.durationMs;
    if (request.thumb) {
        body["thumb"] = {{"mime", request.thumb->mime.toStdString()},
                         {"size", request.thumb->size}};
    }
    return apiCall(m_client->http().post(QStringLiteral("/media/uploads"), body), readUploadTicket);
}

QCoro::Task<> MediaApi::putFile(QUrl url, QString path, QString contentType, Progress onProgress) {
    // The reply reads from this file while it sends, so the file has to stay open in the
    // coroutine's frame until the reply has finished.
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) {
        throw std::runtime_error(("upload: cannot read " + path).toStdString());
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    request.setHeader(QNetworkRequest::ContentLengthHeader, file->size());
    QPointer<QNetworkReply> reply = m_plain.put(request, file.get());
    bool stalled = false;
    QTimer stall;
    stall.setSingleShot(true);
    // Limits silence, not total time: each progress signal restarts the timer, so a slow upload
    // may take as long as it needs while bytes keep moving.
    stall.setInterval(m_settings.uploadStallTimeout);
    QObject::connect(&stall, &QTimer::timeout, reply, [&stalled, reply] {
        // The flag lets the code after the wait tell this abort from other endings.
        stalled = true;
        if (reply) reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply,
                     [&stall, onProgress](qint64 sent, qint64 total) {
                         stall.start();
                         // 512 of 2048 bytes gives 0.25. Qt reports a total of -1 when the size is
                         // unknown, and the test also rules out dividing by zero.
                         if (onProgress && total > 0) onProgress(double(sent) / double(total));
                     });
    // Once the body is sent, the arriving answer counts as activity too.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [&stall] { stall.start(); });
    stall.start();
    // A reply that has already finished will not emit finished again, so waiting for it would
    // never end.
    if (!reply->isFinished()) co_await qCoro(reply.data(), &QNetworkReply::finished);
    stall.stop();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    // Read before deleteLater, together with the status, because the reply is not used afterwards.
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    // Tested before the status, so a stall counts as a network failure even if a status had
    // already arrived.
    if (stalled) throw ApiException::network();
    if (status >= 200 && status < 300) co_return;
    // The attribute is absent when no HTTP answer came, and toInt turns that into 0.
    if (status == 0) {
        Q_UNUSED(error);
        throw ApiException::network();
    }
    // A body that is not a JSON object becomes an empty one, so the error still carries the
    // status.
    throw ApiException::fromResponse(QJsonDocument::fromJson(body).object(), status);
}

QCoro::Task<> MediaApi::completeUpload(QString attachmentId) {
    // The id is encoded as a single path segment, so characters in it cannot change the route.
    const QString path = QStringLiteral("/media/uploads/") + ApiClient::pathSegment(attachmentId) +
                         QStringLiteral("/complete");
    return apiCall(m_client->http().post(path));
}

QCoro::Task<MediaUrls> MediaApi::getUrls(QString attachmentId) {
    const QString path =
        QStringLiteral("/media/") + ApiClient::pathSegment(attachmentId) + QStringLiteral("/url");
    return apiCall(m_client->http().get(path), readMediaUrls);
}

}  // namespace veltro
