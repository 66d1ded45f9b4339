#pragma once

#include "core/ws/ws_errors.h"
#include "core/ws/ws_state.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace veltro {

class ServerReturnWatch;
class WsChannel;
class WsEventRouter;

struct WsSettings {
    std::chrono::milliseconds authTimeout{10000};
    std::chrono::milliseconds heartbeatInterval{25000};
    std::chrono::milliseconds pongTimeout{10000};
    std::chrono::milliseconds initialBackoff{1000};
    std::chrono::milliseconds maxBackoff{30000};
    double backoffJitter = 0.2;  // the delay varies by up to this share of its base, either way
    std::chrono::milliseconds sendMessageTimeout{20000};
    std::chrono::milliseconds markReadTimeout{10000};
    std::chrono::milliseconds requestTimeout{15000};  // every other request that waits
    // While the server cannot be reached: how often it is probed, and how long a probe may take.
    std::chrono::milliseconds serverProbeInterval{2000};
    std::chrono::milliseconds serverProbeTimeout{2000};
    // A larger frame from the server ends the connection: an event is a few kilobytes, and the
    // client must not hold whatever a faulty server sends.
    quint64 maxIncomingFrameBytes = 16 * 1024 * 1024;
};

// The access token for each connection; none while nobody is signed in.
using WsTokenSource = std::function<QCoro::Task<std::optional<QString>>()>;
// After the server refused `refusedToken` at sign-in: a renewed access token, or none when the
// session has ended.
using WsTokenRenewal = std::function<QCoro::Task<std::optional<QString>>(QString refusedToken)>;
// A number uniform in [0, 1).
using WsRandomSource = std::function<double()>;

// The one WebSocket connection to the messaging server. Once started it keeps connecting,
// authenticating and pinging for the life of the process, reconnecting with back-off after any
// failure; a back-off wait after the server could not be reached ends early once the server is
// seen there again (ServerReturnWatch). Requests wait for the reply with their id; every other
// frame is published on `events`, where the connection's one `eventRouter` hands it to the
// feature that claimed its type. Each connection attempt has its own generation, so anything
// an older attempt still has under way (its auth wait, its token fetch, its socket's signals)
// cannot touch a newer one.
class WsClient : public QObject {
    Q_OBJECT
public:
    WsClient(QUrl apiBaseUrl, WsTokenSource tokenSource, WsSettings settings = {},
             WsRandomSource random = {}, QObject* parent = nullptr);
    ~WsClient() override;

    // ws:// or wss:// (for https) with the API base path followed by "/ws".
    static QUrl urlFromApiBase(const QUrl& apiBaseUrl);
    // A fresh version-4 UUID in its canonical text form.
    static QString newId();
    // The wait before reconnect attempt `attempt` (0 first), in milliseconds, for r in [0, 1).
    static int backoffDelay(int attempt, double r, const WsSettings& settings);

    QUrl url() const { return m_url; }
    WsState state() const { return m_state; }
    int pendingRequestCount() const { return int(m_pending.size()); }
    // Where features claim the event frames they handle; fed by `events`.
    WsEventRouter& eventRouter() { return *m_eventRouter; }

    // Without a renewal a refused token is offered again at the next attempt. With one, a token
    // refused for the first time is renewed at once, without waiting out the back-off; a renewed
    // token that is refused too is renewed again after the back-off.
    void setTokenRenewal(WsTokenRenewal renewal);

    void start();
    // Drops the connection, even a healthy one, and connects again at once with the back-off
    // reset. Does nothing before start() or after dispose().
    void reconnectNow();
    // Stops for good: nothing reconnects or is published any more, and every waiting request
    // fails with "disposed".
    void dispose();

    // Signs from requests to the same server, which can end a back-off wait early: a response
    // came (one that is not a failure of the server itself), or the server could not be reached.
    void noteServerAnswered();
    void noteServerUnreachable();

    // Requests. Each waits for its reply; a time-out throws WsTimeoutError, a refusal
    // WsStateError (sendMessage: WsSendRejected). None checks the state first.
    QCoro::Task<QJsonObject> sendMessage(
        QString chatId, QString clientMsgId, QString text = {},
        QString kind = QStringLiteral("text"),
        std::optional<nlohmann::ordered_json> content = std::nullopt,
        std::optional<qint64> replyToSeq = std::nullopt,
        std::optional<nlohmann::ordered_json> forwardedFrom = std::nullopt);
    // True when any reply arrived (a refusal too), false on time-out; never throws.
    QCoro::Task<bool> markRead(QString chatId, qint64 seq);
    QCoro::Task<QJsonObject> getPresence(QStringList userIds);
    QCoro::Task<QJsonObject> editMessage(QString chatId, qint64 seq, QString text);
    QCoro::Task<QJsonObject> deleteMessage(QString chatId, qint64 seq);
    QCoro::Task<QJsonObject> setReaction(QString chatId, qint64 seq, QString emoji);
    QCoro::Task<QJsonObject> removeReaction(QString chatId, qint64 seq, QString emoji);
    QCoro::Task<QJsonObject> pin(QString chatId, qint64 seq);
    QCoro::Task<QJsonObject> unpin(QString chatId);
    QCoro::Task<QJsonObject> vote(QString pollId, QStringList optionIds);
    QCoro::Task<QJsonObject> updateLocation(QString chatId, qint64 seq, double latitude,
                                            double longitude, bool stop = false);
    // Notices without a reply: never fail; a frame that cannot be written is lost.
    void typing(QString chatId);
    void callIce(QString callId, QString chatId, nlohmann::ordered_json candidate);
    QCoro::Task<void> callInvite(QString callId, QString chatId, bool video);
    QCoro::Task<void> callAccept(QString callId, QString chatId);
    QCoro::Task<void> callReject(QString callId, QString chatId, QString reason);
    QCoro::Task<void> callOffer(QString callId, QString chatId, QString sdp);
    QCoro::Task<void> callAnswer(QString callId, QString chatId, QString sdp);
    QCoro::Task<void> callHangup(QString callId, QString chatId,
                                 std::optional<QString> reason = std::nullopt,
                                 std::optional<qint64> durationMs = std::nullopt);

signals:
    // State changes (never the same state twice in a row).
    void states(veltro::WsState state);
    // Frames that are not consumed as replies: events, late replies, acknowledgements.
    void events(const QJsonObject& frame);
    // A reconnect attempt will start after `delayMs`.
    void reconnectScheduled(int delayMs);

private:
    struct PendingReply;

    void connectNow();
    // Ends a back-off wait with an attempt now; the attempt counter stays as it is.
    void connectEarly();
    QCoro::Task<void> authenticate(quint64 generation);
    void scheduleReconnect(quint64 generation);
    void teardown();
    void startHeartbeat();
    void ping();
    void onText(const QString& text);
    void setState(WsState state);
    void sendFrame(const nlohmann::ordered_json& frame);

    // Sends {"type", "id", "payload"} and waits for the reply frame with that id.
    QCoro::Task<QJsonObject> request(QString type, nlohmann::ordered_json payload,
                                     std::chrono::milliseconds timeout, QString timeoutMessage);
    // A request whose result is the reply's payload object (empty when it has none).
    QCoro::Task<QJsonObject> generic(QString type, nlohmann::ordered_json payload);

    QUrl m_url;
    WsTokenSource m_tokenSource;
    WsTokenRenewal m_tokenRenewal;
    WsSettings m_settings;
    WsRandomSource m_random;

    WsState m_state = WsState::disconnected;
    bool m_started = false;
    bool m_disposed = false;
    int m_attempt = 0;
    quint64 m_generation = 0;
    QPointer<WsChannel> m_channel;
    QString m_authId;                       // of the sign-in under way
    QString m_authToken;                    // the token it offers
    bool m_authTokenRenewed = false;        // that token came from the renewal
    bool m_signedIn = false;                // "auth_ok" came on the current connection
    std::optional<QString> m_refusedToken;  // renewed before the next sign-in
    bool m_refusedTokenRenewed = false;
    QString m_pingId;
    QHash<QString, std::shared_ptr<PendingReply>> m_pending;
    QTimer m_heartbeatTimer;
    QTimer m_pongTimer;
    QTimer m_reconnectTimer;
    std::unique_ptr<ServerReturnWatch> m_returnWatch;
    std::unique_ptr<WsEventRouter> m_eventRouter;
};

}  // namespace veltro
