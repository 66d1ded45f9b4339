#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <chrono>
#include <exception>
#include <optional>
#include <utility>

namespace veltro {

// Query parameters in the order they are written; values are percent-encoded when sent.
using HttpQuery = QList<std::pair<QString, QString>>;

// A JSON request body, encoded once. An ordered JSON keeps the caller's key order on the wire.
class JsonBody {
public:
    JsonBody(const QJsonObject& object);
    JsonBody(const QJsonArray& array);
    JsonBody(const nlohmann::ordered_json& json);
    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

struct HttpRequest {
    QByteArray method;  // "GET", "POST", "PATCH", "PUT", "DELETE"
    QString path;       // relative to the base URL; ids in it already percent-encoded
    HttpQuery query;
    std::optional<QByteArray> body;  // JSON text
    QList<std::pair<QByteArray, QByteArray>> headers;
    bool reissued = false;  // set on the one repetition of a request after a token refresh

    QByteArray header(const QByteArray& name) const;
    void setHeader(const QByteArray& name, const QByteArray& value);
};

struct HttpResponse {
    int status = 0;
    QByteArray contentType;
    QByteArray raw;
    QJsonValue body;  // decoded when the content type is JSON; null for an empty body
};

// A failed request: either a response with a status outside 200-299, or no response at all.
class HttpError : public std::exception {
public:
    enum class Kind {
        badResponse,  // a response with an error status; response() holds it
        connectTimeout,
        sendTimeout,
        receiveTimeout,
        badCertificate,
        cancelled,
        connectionError,
        unknown,
    };

    HttpError(Kind kind, HttpRequest request, std::optional<HttpResponse> response, QString detail);

    Kind kind() const { return m_kind; }
    const HttpRequest& request() const { return m_request; }
    const std::optional<HttpResponse>& response() const { return m_response; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    Kind m_kind;
    HttpRequest m_request;
    std::optional<HttpResponse> m_response;
    QByteArray m_what;
};

// Sees every request before it is sent and every failure before the caller does.
class HttpInterceptor {
public:
    virtual ~HttpInterceptor() = default;
    virtual QCoro::Task<void> onRequest(HttpRequest& request) = 0;
    // A response to answer the caller with instead of the error, or none to pass the error on.
    virtual QCoro::Task<std::optional<HttpResponse>> onError(HttpError error) = 0;
};

struct HttpSettings {
    QUrl baseUrl;  // e.g. https://host/api/v1
    std::chrono::milliseconds connectTimeout{15000};
    std::chrono::milliseconds receiveTimeout{20000};
    // A larger response is cut off and fails: the biggest the API answers (the whole chat list
    // of a heavy account) is tens of megabytes, and a faulty server must not fill the memory.
    qint64 maxResponseBytes = 256 * 1024 * 1024;
};

// A JSON-over-HTTP client bound to one base URL. Redirects are followed only within the same
// origin, so headers (the bearer token) never reach another server.
class HttpClient : public QObject {
    Q_OBJECT
public:
    explicit HttpClient(HttpSettings settings, HttpInterceptor* interceptor = nullptr,
                        QObject* parent = nullptr);

    QCoro::Task<HttpResponse> send(HttpRequest request);

    // The decoded body of a successful response; failures throw HttpError.
    QCoro::Task<QJsonValue> get(QString path, HttpQuery query = {});
    QCoro::Task<QJsonValue> post(QString path, std::optional<JsonBody> body = std::nullopt,
                                 HttpQuery query = {});
    QCoro::Task<QJsonValue> patch(QString path, std::optional<JsonBody> body = std::nullopt,
                                  HttpQuery query = {});
    QCoro::Task<QJsonValue> put(QString path, std::optional<JsonBody> body = std::nullopt,
                                HttpQuery query = {});
    QCoro::Task<QJsonValue> del(QString path, std::optional<JsonBody> body = std::nullopt,
                                HttpQuery query = {});

    QUrl urlFor(const HttpRequest& request) const;
    const HttpSettings& settings() const { return m_settings; }

signals:
    // Whether the server is there, as each request finds it: it responded with a status that is
    // not a failure of the server itself (below 500), or the request could not reach it.
    void serverAnswered();
    void serverUnreachable();

private:
    QCoro::Task<QJsonValue> bodyOf(QByteArray method, QString path, std::optional<JsonBody> body,
                                   HttpQuery query);
    QCoro::Task<HttpResponse> perform(HttpRequest request);

    HttpSettings m_settings;
    HttpInterceptor* m_interceptor;
    QNetworkAccessManager m_network;
};

}  // namespace veltro
