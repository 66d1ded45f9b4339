/*
 * Turns an HttpRequest into a network call and its reply into a decoded JSON value or an
 * HttpError. The verb methods go through bodyOf to send, which lets the interceptor change the
 * request, calls perform and offers a failure to the interceptor before throwing it. perform does
 * the transfer: it guards it with two timers and a size limit, waits for the reply, sorts out
 * failures without a response, and then decodes the body. The timers and flags are locals of that
 * coroutine, so the signal connections must be cut before it ends.
 */
#include "core/api/http_client.h"

#include "core/async/owner_guard.h"

#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

namespace veltro {

namespace {

QByteArray encodeJson(const QJsonDocument& document) {
    return document.toJson(QJsonDocument::Compact);
}

// Also accepts types with a JSON suffix, such as application/problem+json, and parameters after
// the type, such as a charset.
bool isJsonContentType(const QByteArray& contentType) {
    const QByteArray type = contentType.toLower();
    return type.startsWith("application/json") || type.contains("+json");
}

// Consulted only when the reply has no HTTP status; an error such as 404 is handled as a response.
HttpError::Kind kindOf(QNetworkReply::NetworkError error) {
    switch (error) {
        case QNetworkReply::OperationCanceledError:
            return HttpError::Kind::cancelled;
        case QNetworkReply::SslHandshakeFailedError:
            return HttpError::Kind::badCertificate;
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::RemoteHostClosedError:
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::TimeoutError:
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::UnknownNetworkError:
        case QNetworkReply::ProxyConnectionRefusedError:
        case QNetworkReply::ProxyConnectionClosedError:
        case QNetworkReply::ProxyNotFoundError:
        case QNetworkReply::ProxyTimeoutError:
            return HttpError::Kind::connectionError;
        default:
            return HttpError::Kind::unknown;
    }
}

// A reply may still be inside one of its own signals when the coroutine resumes, so it is deleted
// from the event loop and not at once.
struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

}  // namespace

JsonBody::JsonBody(const QJsonObject& object) : m_bytes(encodeJson(QJsonDocument(object))) {}
JsonBody::JsonBody(const QJsonArray& array) : m_bytes(encodeJson(QJsonDocument(array))) {}
// dump() throws if a string in the JSON is not valid UTF-8, so that failure comes before any
// request is made.
JsonBody::JsonBody(const nlohmann::ordered_json& json)
    : m_bytes(QByteArray::fromStdString(json.dump())) {}

// Returns an empty value for a missing header, which looks the same as a header set to nothing.
QByteArray HttpRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    }
    return {};
}

// Replaces an existing value whatever the case of its name, so a reissued request carries one
// Authorization header and not two.
void HttpRequest::setHeader(const QByteArray& name, const QByteArray& value) {
    for (auto& [key, existing] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            existing = value;
            return;
        }
    }
    headers.push_back({name, value});
}

HttpError::HttpError(Kind kind, HttpRequest request, std::optional<HttpResponse> response,
                     QString detail)
    : m_kind(kind), m_request(std::move(request)), m_response(std::move(response)) {
    QString text = QString::fromLatin1(m_request.method) + QLatin1Char(' ') + m_request.path;
    if (m_response) text += QStringLiteral(": HTTP ") + QString::number(m_response->status);
    if (!detail.isEmpty()) text += QStringLiteral(": ") + detail;
    m_what = text.toUtf8();
}

// The interceptor is a plain pointer that is not owned here, so it must outlive the client's
// requests.
HttpClient::HttpClient(HttpSettings settings, HttpInterceptor* interceptor, QObject* parent)
    : QObject(parent), m_settings(std::move(settings)), m_interceptor(interceptor) {
    m_network.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

QUrl HttpClient::urlFor(const HttpRequest& request) const {
    QString base = m_settings.baseUrl.toString(QUrl::FullyEncoded);
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    QString path = request.path;
    if (!path.startsWith(QLatin1Char('/'))) path.prepend(QLatin1Char('/'));
    QUrl url(base + path, QUrl::StrictMode);
    if (!request.query.isEmpty()) {
        QStringList parts;
        for (const auto& [key, value] : request.query) {
            // Keys and values are encoded apart from the separators, so a value "a&b" is sent as
            // "a%26b" and does not start a new parameter.
            parts << QString::fromLatin1(QUrl::toPercentEncoding(key) + '=' +
                                         QUrl::toPercentEncoding(value));
        }
        url.setQuery(parts.join(QLatin1Char('&')), QUrl::StrictMode);
    }
    return url;
}

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request) {
    // The interceptor changes this request in place, so the HttpError built later holds the
    // headers that were really sent. ApiClient::onError compares the token in them.
    if (m_interceptor) co_await m_interceptor->onRequest(request);
    std::optional<HttpError> failure;
    try {
        co_return co_await perform(request);
    } catch (const HttpError& error) {
        if (!m_interceptor) throw;
        // Copied out of the handler because onError has to be awaited and C++ forbids co_await in
        // a catch block.
        failure = error;
    }
    // onError may call send on this same client again; the request's reissued flag keeps that from
    // repeating.
    auto recovered = co_await m_interceptor->onError(*failure);
    if (recovered) co_return std::move(*recovered);
    throw *failure;
}

QCoro::Task<QJsonValue> HttpClient::get(QString path, HttpQuery query) {
    return bodyOf("GET", std::move(path), std::nullopt, std::move(query));
}
QCoro::Task<QJsonValue> HttpClient::post(QString path, std::optional<JsonBody> body,
                                         HttpQuery query) {
    return bodyOf("POST", std::move(path), std::move(body), std::move(query));
}
QCoro::Task<QJsonValue> HttpClient::patch(QString path, std::optional<JsonBody> body,
                                          HttpQuery query) {
    return bodyOf("PATCH", std::move(path), std::move(body), std::move(query));
}
QCoro::Task<QJsonValue> HttpClient::put(QString path, std::optional<JsonBody> body,
                                        HttpQuery query) {
    return bodyOf("PUT", std::move(path), std::move(body), std::move(query));
}
QCoro::Task<QJsonValue> HttpClient::del(QString path, std::optional<JsonBody> body,
                                        HttpQuery query) {
    return bodyOf("DELETE", std::move(path), std::move(body), std::move(query));
}

QCoro::Task<QJsonValue> HttpClient::bodyOf(QByteArray method, QString path,
                                           std::optional<JsonBody> body, HttpQuery query) {
    HttpRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    request.query = std::move(query);
    // Without a body the field stays empty, which perform also uses to leave out the Content-Type
    // and to choose when the receive timer starts.
    if (body) request.body = body->bytes();
    const HttpResponse response = co_await send(std::move(request));
    co_return response.body;
}

QCoro::Task<HttpResponse> HttpClient::perform(HttpRequest request) {
    QNetworkRequest networkRequest(urlFor(request));
    for (const auto& [name, value] : request.headers) networkRequest.setRawHeader(name, value);
    if (request.body) {
        networkRequest.setHeader(QNetworkRequest::ContentTypeHeader,
                                 QByteArrayLiteral("application/json"));
    }
    // Set after the request's own headers, so it replaces an Accept given there.
    networkRequest.setRawHeader("Accept", "application/json");

    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(m_network.sendCustomRequest(
        networkRequest, request.method, request.body.value_or(QByteArray())));

    // Qt has a single transfer time-out; the connect and receive phases get their own timers.
    std::optional<HttpError::Kind> timedOut;
    QTimer connectTimer;
    connectTimer.setSingleShot(true);
    connectTimer.setInterval(m_settings.connectTimeout);
    QTimer receiveTimer;
    receiveTimer.setSingleShot(true);
    receiveTimer.setInterval(m_settings.receiveTimeout);
    QNetworkReply* raw = reply.get();
    // The flag is set before abort() because aborting can finish the reply at once, and the code
    // after the await tells a time-out from a cancelled request by this flag alone.
    QObject::connect(&connectTimer, &QTimer::timeout, raw, [&timedOut, raw] {
        timedOut = HttpError::Kind::connectTimeout;
        raw->abort();
    });
    QObject::connect(&receiveTimer, &QTimer::timeout, raw, [&timedOut, raw] {
        timedOut = HttpError::Kind::receiveTimeout;
        raw->abort();
    });
    bool tooLarge = false;
    const qint64 limit = m_settings.maxResponseBytes;
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw,
                     [&tooLarge, raw, limit](qint64 received, qint64 total) {
                         // total is the announced size, or -1 when unknown. Checking it stops an
                         // oversized download at its first progress report; checking received
                         // covers replies that announce no size.
                         if (received <= limit && total <= limit) return;
                         tooLarge = true;
                         raw->abort();
                     });
    // Each signal starts the receive timer anew, so it limits silence and not the whole transfer:
    // with 20 seconds, a download lasting a minute succeeds as long as data keeps arriving.
    const auto startReceiving = [&connectTimer, &receiveTimer] {
        connectTimer.stop();
        receiveTimer.start();
    };
    QObject::connect(raw, &QNetworkReply::requestSent, raw, startReceiving);
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, startReceiving);
    QObject::connect(raw, &QNetworkReply::readyRead, raw, startReceiving);
    // Stopped by the first sign of progress. With the default settings, a request without a body
    // that hears nothing ends here after 15 seconds as a connect time-out, before the 20 seconds
    // of the receive timer.
    connectTimer.start();
    // Qt 6.4 reports requestSent only for requests with a body; for the others the two phases
    // cannot be told apart, so the receive timer runs from the start as well.
    if (!request.body) receiveTimer.start();

    // Created before the await, so that the code after it can tell whether the client still exists
    // before emitting its signals.
    const OwnerGuard guard(this);
    co_await raw;
    connectTimer.stop();
    receiveTimer.stop();
    // The handlers refer to locals of this coroutine, while the reply lives on until its deferred
    // deletion.
    QObject::disconnect(raw, nullptr, nullptr, nullptr);

    const QVariant statusAttribute = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The flags come before the reply's own error, because an abort made here would otherwise read
    // as cancelled. The reply's error counts only if no status arrived.
    std::optional<HttpError::Kind> failure = timedOut;
    if (!failure && tooLarge) failure = HttpError::Kind::unknown;
    if (!failure && !statusAttribute.isValid()) failure = kindOf(raw->error());
    if (!guard.gone()) {
        // A 401 counts as an answer. A 503 or a receive time-out emits neither signal, as it
        // proves neither that the server works nor that it is out of reach.
        if (!failure && statusAttribute.toInt() < 500) {
            emit serverAnswered();
        } else if (failure == HttpError::Kind::connectionError ||
                   failure == HttpError::Kind::connectTimeout) {
            emit serverUnreachable();
        }
    }
    if (failure) {
        QString detail = raw->errorString();
        if (timedOut) detail = QStringLiteral("timed out");
        if (tooLarge) detail = QStringLiteral("the response is larger than %1 bytes").arg(limit);
        // Thrown without a response, so ApiClient::mapError decides by the kind.
        throw HttpError(*failure, std::move(request), std::nullopt, detail);
    }
    HttpResponse response;
    response.status = statusAttribute.toInt();
    response.contentType = raw->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    response.raw = raw->readAll();
    // A redirect that was not followed is a failure too, as its status is in the 300s.
    const bool success = response.status >= 200 && response.status <= 299;
    if (isJsonContentType(response.contentType) && !response.raw.trimmed().isEmpty()) {
        QJsonParseError parseError;
        // Wrapping keeps scalars (a bare string or number) decodable.
        const QJsonDocument document = QJsonDocument::fromJson(
            QByteArrayLiteral("[") + response.raw + QByteArrayLiteral("]"), &parseError);
        // The size check rejects text that is valid only through the wrapping: "1,2" would parse
        // as an array of two.
        if (parseError.error == QJsonParseError::NoError && document.array().size() == 1) {
            response.body = document.array().first();
        } else if (success) {
            throw HttpError(HttpError::Kind::unknown, std::move(request), std::nullopt,
                            QStringLiteral("the response is not valid JSON"));
        }
    } else if (!response.raw.isEmpty()) {
        // Other content types arrive as a plain string, as does a JSON reply made only of white
        // space.
        response.body = QString::fromUtf8(response.raw);
    } else {
        response.body = QJsonValue::Null;
    }
    if (!success) {
        throw HttpError(HttpError::Kind::badResponse, std::move(request), std::move(response), {});
    }
    co_return response;
}

}  // namespace veltro
