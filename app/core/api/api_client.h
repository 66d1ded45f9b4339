#pragma once

#include "core/api/api_exception.h"
#include "core/api/http_client.h"
#include "core/storage/token_storage.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace veltro {

struct ApiClientSettings {
    QUrl origin;  // scheme, host and port of the messaging server (see ApiOrigin)
    std::chrono::milliseconds connectTimeout{15000};
    std::chrono::milliseconds receiveTimeout{20000};
    // freshAccessToken refreshes a token that expires within this margin.
    std::chrono::seconds freshTokenMargin{30};
};

// The one REST client. Every request carries the stored access token; a request refused with
// 401 waits for one token refresh shared by all such requests and is then sent once more.
// A refresh the server refuses ends the session through the session-expired callback.
class ApiClient : public QObject, private HttpInterceptor {
    Q_OBJECT
public:
    explicit ApiClient(std::shared_ptr<TokenStorage> tokenStorage, ApiClientSettings settings,
                       QObject* parent = nullptr);
    ~ApiClient() override;

    // The configured client every feature API sends through. Its failures are HttpError; the
    // feature APIs hand its requests to apiCall (core/api/api_call.h), which maps them.
    HttpClient& http() { return *m_http; }

    // Called once for every refused refresh (no refresh token, or the server refused it).
    void setOnSessionExpired(std::function<void()> callback);

    // An access token valid for more than the margin when one can be had, else the stored one;
    // none when no token is stored or the session has just expired.
    QCoro::Task<std::optional<QString>> freshAccessToken();
    // After the server refused `refused`: the stored token when a refresh has already replaced
    // it, else the token of one shared refresh; none when no token is stored or the session has
    // just expired. A refresh that fails for another reason leaves the old token.
    QCoro::Task<std::optional<QString>> renewedAccessToken(QString refused);

    QUrl baseUrl() const { return m_http->settings().baseUrl; }
    TokenStorage& tokenStorage() { return *m_tokens; }

    static ApiException mapError(std::exception_ptr error);
    // An id made safe to be one segment of a request path.
    static QString pathSegment(const QString& id);
    // The "exp" of a JWT-shaped token; the signature is not checked.
    static std::optional<QDateTime> jwtExp(const QString& token);

private:
    struct RefreshFlight;
    class RefreshDenied;

    QCoro::Task<void> onRequest(HttpRequest& request) override;
    QCoro::Task<std::optional<HttpResponse>> onError(HttpError error) override;

    QCoro::Task<void> ensureRefreshed();
    // The stored token after the shared refresh; none when the refresh was refused.
    QCoro::Task<std::optional<QString>> tokenAfterRefresh();
    QCoro::Task<void> runRefresh(std::shared_ptr<RefreshFlight> flight);
    QCoro::Task<void> doRefresh();

    std::shared_ptr<TokenStorage> m_tokens;
    ApiClientSettings m_settings;
    std::unique_ptr<HttpClient> m_http;
    std::unique_ptr<HttpClient> m_refreshHttp;  // no interceptor: no bearer, no retry
    std::function<void()> m_onSessionExpired;
    std::shared_ptr<RefreshFlight> m_refresh;
};

}  // namespace veltro
