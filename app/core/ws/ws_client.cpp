/*
 * Keeps one authenticated WebSocket alive and matches replies to requests. connectNow() opens a
 * channel and starts authenticate(), which fetches a token, sends it and waits; once accepted, the
 * heartbeat pings until something fails, and scheduleReconnect() tears down and arms the timer
 * that leads back to connectNow(). Incoming texts pass through onText(), which hands a reply to
 * the wait stored under its id in m_pending and publishes the rest after sign-in. m_generation
 * ties callbacks and resumed coroutines to their attempt, so it must be raised before teardown()
 * runs.
 */
#include "core/ws/ws_client.h"

#include "core/api/one_shot.h"
#include "core/async/owner_guard.h"
#include "core/async/start_detached.h"
#include "core/logging/log_categories.h"
#include "core/ws/server_return_watch.h"
#include "core/ws/ws_channel.h"
#include "core/ws/ws_event_router.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QRandomGenerator>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace veltro {

namespace {
std::string utf8(const QString& text) {
    return text.toStdString();
}
}  // namespace

// Shared by m_pending and the waiting coroutine, so the coroutine can still read it after the
// entry was removed or the client destroyed. Whoever ends the wait fills in `reply` or `disposed`
// before calling done.finish(), because the waiter may resume inside that call.
struct WsClient::PendingReply {
    OneShot done;
    std::optional<QJsonObject> reply;
    bool disposed = false;
};

WsClient::WsClient(QUrl apiBaseUrl, WsTokenSource tokenSource, WsSettings settings,
                   WsRandomSource random, QObject* parent)
    : QObject(parent),
      m_url(urlFromApiBase(apiBaseUrl)),
      m_tokenSource(std::move(tokenSource)),
      m_settings(settings),
      m_random(std::move(random)),
      m_eventRouter(std::make_unique<WsEventRouter>()) {
    qRegisterMetaType<veltro::WsState>();
    // Connected before any outside slot can be, so with direct connections the router handles a
    // frame first.
    connect(this, &WsClient::events, m_eventRouter.get(), &WsEventRouter::route);
    if (!m_random) m_random = [] { return QRandomGenerator::global()->generateDouble(); };
    m_heartbeatTimer.setInterval(m_settings.heartbeatInterval);
    connect(&m_heartbeatTimer, &QTimer::timeout, this, &WsClient::ping);
    m_pongTimer.setSingleShot(true);
    m_pongTimer.setInterval(m_settings.pongTimeout);
    connect(&m_pongTimer, &QTimer::timeout, this, [this] {
        qCDebug(lcWs).noquote() << "ws: no reply to ping, reconnecting";
        m_pingId.clear();
        // teardown() stops this timer, so when it fires, the current generation is the one whose
        // ping went unanswered.
        scheduleReconnect(m_generation);
    });
    m_reconnectTimer.setSingleShot(true);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &WsClient::connectNow);
    const bool secure = m_url.scheme() == QLatin1String("wss");
    // The probe needs a port number even when the URL names none: 443 for wss, otherwise 80.
    // Through the callbacks the watch learns whether the socket is up or a back-off wait is
    // running, and can end that wait.
    m_returnWatch = std::make_unique<ServerReturnWatch>(
        m_url.host(), quint16(m_url.port(secure ? 443 : 80)), m_settings.serverProbeInterval,
        m_settings.serverProbeTimeout,
        ServerReturnWatch::Socket{[this] { return m_state == WsState::connected; },
                                  [this] { return m_reconnectTimer.isActive(); },
                                  [this] { connectEarly(); }});
}

WsClient::~WsClient() {
    dispose();
}

QUrl WsClient::urlFromApiBase(const QUrl& apiBaseUrl) {
    QUrl url = apiBaseUrl;
    url.setScheme(apiBaseUrl.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
                      ? QStringLiteral("wss")
                      : QStringLiteral("ws"));
    // All trailing slashes go first: a base path of "/api/" gives "/api/ws", and an empty path or
    // a lone slash gives "/ws".
    QString path = apiBaseUrl.path();
    while (path.endsWith(QLatin1Char('/'))) path.chop(1);
    url.setPath(path + QStringLiteral("/ws"));
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

QString WsClient::newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// With the default settings, attempt 3 has a base of 1000 * 2 * 2 * 2 = 8000 ms; r = 0.75 adds
// 8000 * 0.2 * 0.5 = 800, giving 8800. Attempt 5 doubles to 32000 and is cut to 30000; r = 0 then
// takes off 6000, giving 24000. Jitter is applied after the cap, so a wait can exceed maxBackoff
// by the jitter share.
int WsClient::backoffDelay(int attempt, double r, const WsSettings& settings) {
    const qint64 maximum = settings.maxBackoff.count();
    qint64 base = settings.initialBackoff.count();
    // Doubling stops at the maximum, so a large attempt count cannot overflow.
    for (int i = 0; i < attempt && base < maximum; ++i) base *= 2;
    base = std::min(base, maximum);
    const double jitter = std::round(double(base) * settings.backoffJitter * (2.0 * r - 1.0));
    return int(std::max<qint64>(0, base + qint64(jitter)));
}

void WsClient::setTokenRenewal(WsTokenRenewal renewal) {
    m_tokenRenewal = std::move(renewal);
}

void WsClient::start() {
    if (m_started || m_disposed) return;
    m_started = true;
    connectNow();
}

void WsClient::reconnectNow() {
    if (!m_started || m_disposed) return;
    m_attempt = 0;
    m_reconnectTimer.stop();
    connectNow();
}

void WsClient::noteServerAnswered() {
    if (m_started && !m_disposed) m_returnWatch->serverAnswered();
}

void WsClient::noteServerUnreachable() {
    if (m_started && !m_disposed) m_returnWatch->serverUnreachable();
}

void WsClient::dispose() {
    if (m_disposed) return;
    m_disposed = true;
    m_started = false;
    m_reconnectTimer.stop();
    m_returnWatch->stop();
    // Raised before teardown(), which may resume the waiting sign-in on the spot; that coroutine
    // must already find itself superseded.
    ++m_generation;
    teardown();
    // The table is emptied before the loop because a resumed waiter may run code that starts
    // another request, and an insert would disturb the iteration.
    const auto pending = std::exchange(m_pending, {});
    for (const auto& entry : pending) {
        entry->disposed = true;
        entry->done.finish();
    }
}

void WsClient::connectEarly() {
    // Only a running back-off wait is cut short. An attempt under way or an open connection has no
    // active reconnect timer and is left alone.
    if (!m_started || m_disposed || !m_reconnectTimer.isActive()) return;
    m_reconnectTimer.stop();
    connectNow();
}

void WsClient::connectNow() {
    if (!m_started || m_disposed) return;
    // The new number is taken before teardown(), so the previous sign-in, if it resumes in there,
    // sees the mismatch and returns without touching this attempt.
    const quint64 generation = ++m_generation;
    teardown();
    m_returnWatch->attemptStarted();
    setState(WsState::connecting);
    auto* channel = new WsChannel(m_settings.maxIncomingFrameBytes, this);
    m_channel = channel;
    connect(channel, &WsChannel::textReceived, this, &WsClient::onText);
    connect(channel, &WsChannel::opened, this, [this, generation] {
        if (generation == m_generation) m_returnWatch->socketOpened();
    });
    connect(channel, &WsChannel::ended, this, [this, channel, generation](const QString& reason) {
        qCDebug(lcWs).noquote() << "ws: connection ended: " + reason;
        // A channel that never opened means the server was not reached, which is what the watch
        // needs to know; losing an established connection is not reported to it this way.
        if (generation == m_generation && !channel->wasOpened()) m_returnWatch->socketUnopened();
        scheduleReconnect(generation);
    });
    channel->open(m_url);
    // The token is fetched while the socket is still opening. If the token is there first, the
    // auth frame waits in the channel's queue until the handshake completes.
    startDetached(authenticate(generation));
}

QCoro::Task<void> WsClient::authenticate(quint64 generation) {
    const OwnerGuard guard(this);
    setState(WsState::authenticating);
    std::optional<QString> token;
    bool tokenFailed = false;
    // A token the server refused stays unexpired and would be refused at every attempt: the
    // server may have changed its signing key, so the tokens are renewed once instead.
    const std::optional<QString> refused = std::exchange(m_refusedToken, std::nullopt);
    // The refused token was taken out of the member above, so one refusal leads to one renewal. If
    // that renewal throws or yields nothing, the next attempt asks m_tokenSource again, after a
    // normal back-off.
    const bool renewing = refused && m_tokenRenewal;
    try {
        if (renewing) {
            token = co_await m_tokenRenewal(*refused);
        } else {
            token = co_await m_tokenSource();
        }
    } catch (...) {
        tokenFailed = true;
    }
    // The client may have been destroyed or have moved on during the wait, so gone() is asked
    // before any member is read.
    if (guard.gone() || generation != m_generation) co_return;
    // Having no token, as when nobody is signed in, counts as a failed attempt: the client goes on
    // trying at back-off pace.
    if (tokenFailed || !token || token->isEmpty()) {
        scheduleReconnect(generation);
        co_return;
    }

    const QString id = newId();
    auto pending = std::make_shared<PendingReply>();
    // The entry and m_authId are in place before the write: if sendFrame() fails, teardown() finds
    // this wait through them and ends it.
    m_pending.insert(id, pending);
    m_authId = id;
    m_authToken = *token;
    m_authTokenRenewed = renewing;
    sendFrame({{"type", "auth"},
               {"id", utf8(id)},
               {"payload", {{"token", utf8(*token)}, {"platform", "windows"}}}});
    const bool answered = co_await pending->done.wait(m_settings.authTimeout);
    if (pending->disposed || guard.gone() || generation != m_generation) co_return;
    // onText() has already taken the entry when an answer came; this removal matters after a
    // time-out.
    m_pending.remove(id);
    m_authId.clear();
    m_authToken.clear();
    const QString type = answered && pending->reply
                             ? pending->reply->value(QLatin1String("type")).toString()
                             : QString();
    // A time-out ends up here too, but leaves m_refusedToken unset, so the next attempt asks for a
    // token as usual instead of renewing.
    if (type != QLatin1String("auth_ok")) {
        qCDebug(lcWs).noquote() << (answered ? "ws: authentication refused"
                                             : "ws: no reply to authentication");
        scheduleReconnect(generation);
        co_return;
    }
    // The back-off is reset only after a successful sign-in. A server that accepts sockets but
    // fails every sign-in therefore still meets growing waits.
    m_attempt = 0;
    setState(WsState::connected);
    startHeartbeat();
}

// One broken attempt can report several failures, such as a refused sign-in and then a closed
// socket. The first call raises the generation, so the others no longer match and cannot schedule
// a second reconnect or count twice.
void WsClient::scheduleReconnect(quint64 generation) {
    if (!m_started || m_disposed || generation != m_generation) return;
    ++m_generation;
    teardown();
    setState(WsState::disconnected);
    m_reconnectTimer.stop();
    // A server back from an outage may no longer accept the tokens it signed before it, and the
    // back-off may have grown to its maximum during the outage: a first refusal is renewed at
    // once. Only a renewed token refused again waits, so a server refusing every token is not
    // asked in a loop.
    const bool renewAtOnce = m_refusedToken && m_tokenRenewal && !m_refusedTokenRenewed;
    // For example, at m_attempt 0 a first refusal gives a delay of 0 and leaves the counter alone.
    // If the renewed token is refused as well, the wait is 800 to 1200 ms with the default
    // settings and the counter becomes 1.
    const int delay = renewAtOnce ? 0 : backoffDelay(m_attempt, m_random(), m_settings);
    if (!renewAtOnce) ++m_attempt;
    emit reconnectScheduled(delay);
    m_reconnectTimer.start(delay);
}

// Callers raise m_generation first and set the new state themselves. Ordinary requests stay in
// m_pending: losing the connection does not fail them, their own time-outs or dispose() do.
void WsClient::teardown() {
    m_signedIn = false;
    m_heartbeatTimer.stop();
    m_pongTimer.stop();
    m_pingId.clear();
    if (WsChannel* channel = m_channel) {
        // The member is cleared first so that nothing writes to the old channel, and its signals
        // are cut before it closes. Deletion is deferred because this can run inside a signal of
        // that same channel.
        m_channel = nullptr;
        channel->disconnect(this);
        channel->close();
        channel->deleteLater();
    }
    // The superseded attempt's authentication wait ends now instead of at its time-out.
    if (!m_authId.isEmpty()) {
        m_authToken.clear();
        const auto pending = m_pending.take(std::exchange(m_authId, {}));
        if (pending) pending->done.finish();
    }
}

void WsClient::startHeartbeat() {
    m_heartbeatTimer.stop();
    m_heartbeatTimer.start();
}

// With the default settings a ping leaves every 25 s and its reply is due within 10 s, so a pong
// is settled before the next ping and a silent connection is noticed after about 35 s at most.
void WsClient::ping() {
    if (m_state != WsState::connected) return;
    const QString id = newId();
    // Armed before the write: a failed write tears the connection down, this timer included,
    // and a pong timer left running after that would cut the next connection short.
    m_pingId = id;
    m_pongTimer.stop();
    m_pongTimer.start();
    sendFrame({{"type", "ping"}, {"id", utf8(id)}});
}

void WsClient::onText(const QString& text) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Text that is not a JSON object is dropped without ending the connection.
    if (error.error != QJsonParseError::NoError || !document.isObject()) return;
    const QJsonObject frame = document.object();
    const QString type = frame.value(QLatin1String("type")).toString();
    // These two types settle the request they answer and are published as well, so event handlers
    // also see them.
    const bool alsoPublished = type == QLatin1String("message_ack") || type == QLatin1String("ack");
    const QJsonValue replyTo = frame.value(QLatin1String("replyTo"));
    if (replyTo.isString()) {
        const QString id = replyTo.toString();
        // Any frame that answers the ping's id counts as the pong, whatever its type.
        if (!m_pingId.isEmpty() && id == m_pingId) {
            m_pingId.clear();
            m_pongTimer.stop();
            if (!alsoPublished) return;
        } else if (const auto pending = m_pending.take(id)) {
            // The sign-in's answer counts here, not where the sign-in resumes: a server that
            // refuses a token also closes the socket, and that close can be handled first,
            // leaving the resumed sign-in superseded.
            if (id == m_authId) {
                if (type == QLatin1String("auth_ok")) {
                    m_signedIn = true;
                } else {
                    m_refusedToken = m_authToken;
                    m_refusedTokenRenewed = m_authTokenRenewed;
                }
            }
            pending->reply = frame;
            // The resumed code may destroy the client, so the guard is set up before finish() and
            // asked before any member is used again.
            const OwnerGuard guard(this);
            pending->done.finish();  // may resume the waiting request right here
            if (guard.gone() || !alsoPublished) return;
        }
    }
    // Until the server has confirmed the sign-in, nothing it says is about this user. (What
    // follows the confirmation counts even before the waiting sign-in has resumed.)
    if (!m_signedIn) {
        qCDebug(lcWs).noquote() << "ws: frame before sign-in dropped: " + type;
        return;
    }
    if (!m_disposed) emit events(frame);
}

void WsClient::setState(WsState state) {
    if (state == m_state) return;
    m_state = state;
    if (!m_disposed) emit states(state);
}

void WsClient::sendFrame(const nlohmann::ordered_json& frame) {
    if (!m_channel) return;
    // Invalid UTF-8 in a string is written as the replacement character; with the library's
    // default handler dump() would throw here.
    const QString text = QString::fromStdString(
        frame.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    // A failed write is treated as a lost connection, so this call can tear everything down before
    // it returns. Callers must have their members set up beforehand.
    if (!m_channel->send(text)) scheduleReconnect(m_generation);
}

// The parameters are taken by value because they must outlive the caller's arguments while the
// coroutine is suspended.
QCoro::Task<QJsonObject> WsClient::request(QString type, nlohmann::ordered_json payload,
                                           std::chrono::milliseconds timeout,
                                           QString timeoutMessage) {
    const QString id = newId();
    auto pending = std::make_shared<PendingReply>();
    m_pending.insert(id, pending);
    sendFrame({{"type", utf8(type)}, {"id", utf8(id)}, {"payload", std::move(payload)}});
    const OwnerGuard guard(this);
    const bool answered = co_await pending->done.wait(timeout);
    // Checked first, since dispose() ends the wait without a reply and would otherwise look like a
    // time-out.
    if (pending->disposed) throw WsStateError(QStringLiteral("disposed"));
    if (!answered || !pending->reply) {
        // Once the id is forgotten, a late reply matches nothing in onText() and goes the way of
        // an ordinary event.
        if (!guard.gone()) m_pending.remove(id);
        throw WsTimeoutError(timeoutMessage);
    }
    co_return *pending->reply;
}

}  // namespace veltro
