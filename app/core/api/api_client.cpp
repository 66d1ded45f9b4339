/*
 * Puts the stored access token on outgoing requests and answers a 401 by renewing the tokens and
 * sending the request once more. HttpClient::send calls onRequest before a request leaves and
 * onError after it fails. onError, freshAccessToken and renewedAccessToken reach the renewal
 * through ensureRefreshed, where concurrent callers wait on the single RefreshFlight held in
 * m_refresh. runRefresh does the exchange through doRefresh, records the outcome, clears m_refresh
 * and wakes the waiters last. The exchange uses a second HttpClient without an interceptor, so its
 * own 401 cannot start another refresh.
 */
#include "core/api/api_client.h"

#include "core/api/one_shot.h"
#include "core/async/owner_guard.h"
#include "core/async/start_detached.h"
#include "core/async/uncaught_error.h"
#include "core/logging/log_categories.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace veltro {

namespace {
const QByteArray authorizationHeader = QByteArrayLiteral("Authorization");

QByteArray bearer(const QString& token) {
    return QByteArrayLiteral("Bearer ") + token.toUtf8();
}

// Tells a final refusal from a passing failure: 400 or 401 ends the session, while 503 leaves the
// stored tokens for a later attempt.
bool refusesRefresh(int status) {
    // 408 and 429 say "try later", not "this token is no good": they keep the session.
    return status >= 400 && status <= 499 && status != 408 && status != 429;
}
}  // namespace

// Marks a session that cannot be continued. It stays inside this class: onError and
// tokenAfterRefresh both catch it.
class ApiClient::RefreshDenied : public std::exception {
public:
    const char* what() const noexcept override { return "refresh denied"; }
};

// The state of one refresh, shared by the coroutine that runs it and those waiting for it. Waiters
// read outcome after m_refresh has been reset, so each holds its own shared_ptr. error is set only
// with Outcome::failed.
struct ApiClient::RefreshFlight {
    enum class Outcome { running, refreshed, denied, failed };
    OneShot done;
    Outcome outcome = Outcome::running;
    std::exception_ptr error;
};

ApiClient::ApiClient(std::shared_ptr<TokenStorage> tokenStorage, ApiClientSettings settings,
                     QObject* parent)
    : QObject(parent), m_tokens(std::move(tokenStorage)), m_settings(std::move(settings)) {
    QUrl base = m_settings.origin;
    base.setPath(QStringLiteral("/api/v1"));
    const HttpSettings http{base, m_settings.connectTimeout, m_settings.receiveTimeout};
    HttpInterceptor* interceptor = this;
    m_http = std::make_unique<HttpClient>(http, interceptor);
    m_refreshHttp = std::make_unique<HttpClient>(http);
}

ApiClient::~ApiClient() = default;

void ApiClient::setOnSessionExpired(std::function<void()> callback) {
    m_onSessionExpired = std::move(callback);
}

QCoro::Task<void> ApiClient::onRequest(HttpRequest& request) {
    if (request.path.contains(QLatin1String("/auth/refresh"))) co_return;
    const auto token = co_await m_tokens->readAccessToken();
    if (token && !token->isEmpty()) request.setHeader(authorizationHeader, bearer(*token));
}

QCoro::Task<std::optional<HttpResponse>> ApiClient::onError(HttpError error) {
    // A reference into the by-value parameter, which lives in the coroutine frame and so stays
    // valid across the awaits below.
    const HttpRequest& failed = error.request();
    // A refresh can only help a 401 outside the /auth/ paths. The reissued flag ends the chain: if
    // the renewed token is refused too, the nested call returns none here instead of refreshing
    // again.
    if (!error.response() || error.response()->status != 401 ||
        failed.path.contains(QLatin1String("/auth/")) || failed.reissued) {
        co_return std::nullopt;
    }
    const OwnerGuard guard(this);
    try {
        // A request sent with an older token than the stored one was refused before a refresh
        // that has already happened: it only needs to be sent again.
        const auto current = co_await m_tokens->readAccessToken();
        // If the request went out with token A and storage now holds B, "Bearer B" differs from
        // the sent header and no refresh is made. A request sent without the header differs as
        // well and is simply sent again.
        const bool alreadyRefreshed = current && !current->isEmpty() &&
                                      bearer(*current) != failed.header(authorizationHeader);
        if (!alreadyRefreshed) co_await ensureRefreshed();
        // The client may have been destroyed during the awaits, and m_http is a member of it.
        if (guard.gone()) co_return std::nullopt;
        // The copy still has the old Authorization header; onRequest overwrites it with the token
        // stored by now.
        HttpRequest retry = failed;
        retry.reissued = true;
        qCDebug(lcApi).noquote() << "api: re-issuing " + QString::fromLatin1(retry.method) + " " +
                                        retry.path + " after a token refresh";
        co_return co_await m_http->send(std::move(retry));
    } catch (...) {
        // The caller sees the first 401.
    }
    co_return std::nullopt;
}

QCoro::Task<void> ApiClient::ensureRefreshed() {
    std::shared_ptr<RefreshFlight> flight = m_refresh;
    if (!flight) {
        flight = std::make_shared<RefreshFlight>();
        // Stored before runRefresh starts: a refresh that ends without suspending must find its
        // own flight here to clear it, or a finished flight would stay and serve later callers.
        m_refresh = flight;
        startDetached(runRefresh(flight));
    }
    co_await flight->done.wait();
    switch (flight->outcome) {
        case RefreshFlight::Outcome::refreshed:
        case RefreshFlight::Outcome::running:
            co_return;
        case RefreshFlight::Outcome::denied:
            throw RefreshDenied();
        case RefreshFlight::Outcome::failed:
            std::rethrow_exception(flight->error);
    }
}

// Runs detached, so failures of doRefresh are not thrown to anyone but recorded in the flight,
// from which ensureRefreshed rethrows them to each waiter.
QCoro::Task<void> ApiClient::runRefresh(std::shared_ptr<RefreshFlight> flight) {
    const OwnerGuard guard(this);
    try {
        co_await doRefresh();
        flight->outcome = RefreshFlight::Outcome::refreshed;
    } catch (const RefreshDenied&) {
        flight->outcome = RefreshFlight::Outcome::denied;
    } catch (...) {
        flight->outcome = RefreshFlight::Outcome::failed;
        flight->error = std::current_exception();
    }
    if (!guard.gone()) {
        // Cleared before the waiters resume, so that a new 401 starts a new refresh instead of
        // reading this outcome.
        if (m_refresh == flight) m_refresh.reset();
        if (flight->outcome == RefreshFlight::Outcome::denied) {
            qCDebug(lcApi).noquote() << "api: token refresh refused, the session has expired";
            if (m_onSessionExpired) {
                // An exception from the callback must not skip finish() below, or the waiters
                // would stay suspended.
                try {
                    m_onSessionExpired();
                } catch (...) {
                    reportUncaughtError(std::current_exception());
                }
            }
        }
    }
    // Uses only the shared flight and no member, so it also runs after the client is destroyed.
    flight->done.finish();
}

QCoro::Task<void> ApiClient::doRefresh() {
    const auto refreshToken = co_await m_tokens->readRefreshToken();
    if (!refreshToken || refreshToken->isEmpty()) throw RefreshDenied();

    HttpRequest request;
    request.method = "POST";
    request.path = QStringLiteral("/auth/refresh");
    request.body =
        JsonBody(nlohmann::ordered_json{{"refreshToken", refreshToken->toStdString()}}).bytes();
    std::optional<HttpResponse> response;
    try {
        // A refusal becomes RefreshDenied; a time-out, a 503 or a 429 is passed on as it is and
        // ends as Outcome::failed, which keeps the session.
        response = co_await m_refreshHttp->send(std::move(request));
    } catch (const HttpError& error) {
        if (error.response() && refusesRefresh(error.response()->status)) throw RefreshDenied();
        throw;
    }
    const QJsonObject reply = response->body.toObject();
    const QJsonValue access = reply.value(QLatin1String("accessToken"));
    const QJsonValue refresh = reply.value(QLatin1String("refreshToken"));
    // Both values are checked before anything is written, so a malformed reply leaves the stored
    // pair as it was. A reply that is not an object reads as empty and fails here too.
    if (!access.isString() || !refresh.isString()) {
        throw std::runtime_error("the refresh reply has no accessToken and refreshToken texts");
    }
    co_await m_tokens->writeTokens(access.toString(), refresh.toString());
}

QCoro::Task<std::optional<QString>> ApiClient::freshAccessToken() {
    const auto token = co_await m_tokens->readAccessToken();
    if (!token || token->isEmpty()) co_return std::nullopt;
    const auto expiry = jwtExp(*token);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // With the default margin of 30 seconds, a token with 45 seconds left is returned and one with
    // 20 seconds left is refreshed. A token without a readable expiry is refreshed as well.
    if (expiry && *expiry > now.addSecs(m_settings.freshTokenMargin.count())) co_return token;
    co_return co_await tokenAfterRefresh();
}

QCoro::Task<std::optional<QString>> ApiClient::renewedAccessToken(QString refused) {
    const auto token = co_await m_tokens->readAccessToken();
    if (!token || token->isEmpty()) co_return std::nullopt;
    if (*token != refused) co_return token;
    co_return co_await tokenAfterRefresh();
}

QCoro::Task<std::optional<QString>> ApiClient::tokenAfterRefresh() {
    bool denied = false;
    try {
        co_await ensureRefreshed();
    } catch (const RefreshDenied&) {
        denied = true;
    } catch (...) {
        // A refresh that failed for another reason leaves the old token in use.
    }
    if (denied) co_return std::nullopt;
    // Read again after the refresh: this gives the new token on success and the old one after a
    // failure other than a refusal. The await stands here because C++ does not allow it inside a
    // catch block.
    co_return co_await m_tokens->readAccessToken();
}

ApiException ApiClient::mapError(std::exception_ptr error) {
    try {
        // Rethrowing gives the stored exception its type back for the handlers below. An
        // ApiException passes unchanged, so mapping twice does no harm.
        std::rethrow_exception(error);
    } catch (const ApiException& exception) {
        return exception;
    } catch (const HttpError& exception) {
        // A response wins over the kind, since its body may hold the server's own error code.
        if (exception.response()) {
            return ApiException::fromResponse(exception.response()->body,
                                              exception.response()->status);
        }
        switch (exception.kind()) {
            case HttpError::Kind::connectTimeout:
            case HttpError::Kind::sendTimeout:
            case HttpError::Kind::receiveTimeout:
            case HttpError::Kind::connectionError:
                return ApiException::network();
            // Cancelled requests, bad certificates and unreadable replies are not reported as a
            // lost connection.
            default:
                return ApiException::unknown();
        }
    } catch (...) {
        return ApiException::unknown();
    }
}

QString ApiClient::pathSegment(const QString& id) {
    // A slash is encoded too, so the id "a/b" becomes "a%2Fb" and cannot add a segment to the
    // path.
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

std::optional<QDateTime> ApiClient::jwtExp(const QString& token) {
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3) return std::nullopt;
    // JWT parts come without base64 padding: a payload of 22 characters gets two '=' to reach 24.
    QByteArray payload = parts.at(1).toLatin1();
    while (payload.size() % 4 != 0) payload.append('=');
    const auto decoded = QByteArray::fromBase64Encoding(
        payload, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(*decoded, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonValue exp = document.object().value(QLatin1String("exp"));
    if (!exp.isDouble()) return std::nullopt;
    const double seconds = std::trunc(exp.toDouble());
    // Beyond the range of QDateTime (and of a 64-bit millisecond count): unknown.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 8.0e12) return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(seconds), Qt::UTC);
}

}  // namespace veltro
