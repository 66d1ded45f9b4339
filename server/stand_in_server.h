#pragma once

#include <QJsonArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

namespace veltro::server {

struct ServerOptions {
    QString databasePath = QStringLiteral(":memory:");
    quint16 port = 0;  // 0: a free port
    int accessTokenLifetimeSeconds = 900;
    int mediaUrlLifetimeSeconds = 43200;  // longer than the client's 11-hour cache of media URLs
    bool enableControlEndpoint = false;   // the /control routes for scripts, loopback only
    bool seedDemo = false;
    int unauthenticatedSocketTimeoutMs = 5000;  // a socket that sends no "auth" in time is closed
    // Sign-in is refused for an account from one client address after this many wrong
    // passwords within the window; other clients are not affected.
    int maxFailedLogins = 10;
    int failedLoginWindowMs = 15 * 60 * 1000;
    // Larger request bodies are refused with 413 before they are read; larger WebSocket
    // messages or frames close the socket with 1009. Uploads to signed URLs (and their
    // tickets) may be as large as maxUploadBytes.
    qint64 maxRequestBodyBytes = 1024 * 1024;
    qint64 maxUploadBytes = 256LL * 1024 * 1024;
    qint64 maxWebSocketMessageBytes = 1024 * 1024;
    // The demo accounts' passwords (demo@veltro.test, friend@veltro.test), used with seedDemo.
    QString demoPassword = QStringLiteral("demo12345");
    QString friendPassword = QStringLiteral("friend12345");
    // Whether the demo seed makes the demo account the server's administrator (the friend
    // account never is).
    bool demoIsAdministrator = true;
    // What GET /rtc/config names ({"urls", "username"?, "credential"?} each); tests keep to
    // loopback, so none or a STUN server on 127.0.0.1.
    QJsonArray iceServers;
};

// Fault switches for the client's tests. Every switch holds until it is changed or reset.
class Faults {
public:
    virtual ~Faults() = default;
    virtual void reset() = 0;
    // WebSocket: replies of a request type (for example "send_message") are dropped or delayed.
    virtual void dropReplies(const QString& requestType, bool drop = true) = 0;
    virtual void delayReplies(const QString& requestType, int milliseconds) = 0;
    virtual void refuseAuth(bool refuse = true) = 0;
    virtual void ignorePings(bool ignore = true) = 0;
    virtual void closeAllSockets() = 0;
    // REST: the next `count` requests whose path (under /api/v1, e.g. "/users/me") equals
    // `path` fail with `status` and the error envelope's `code`.
    virtual void failNext(const QString& path, int count, int status,
                          const QString& code = QStringLiteral("injected_failure")) = 0;
    // Every access token issued so far is expired from now on.
    virtual void expireTokensNow() = 0;
};

struct TestAccount {
    QString id;
    QString accessToken;
    QString refreshToken;
};

// The stand-in messaging server: REST under /api/v1, the WebSocket at /api/v1/ws, signed media
// URLs and the update manifest, on one loopback port.
class StandInServer : public QObject {
    Q_OBJECT
public:
    explicit StandInServer(QObject* parent = nullptr);
    ~StandInServer() override;

    // Listens on 127.0.0.1; false (with errorString) when the port or database cannot be used.
    bool start(const ServerOptions& options = {});
    QString errorString() const;
    quint16 port() const;
    QUrl origin() const;  // http://127.0.0.1:<port>

    Faults& faults();

    // Test hooks.
    QString lastEmailCode(const QString& email) const;
    QString lastPhoneCode(const QString& phone) const;
    TestAccount createAccount(const QString& email, const QString& username,
                              const QString& password, const QString& name);
    // A finished photo upload of the user, as the media routes would store it; its attachment id.
    QString createAttachment(const QString& ownerId, const QByteArray& bytes,
                             const QString& mime = QStringLiteral("image/jpeg"));
    // Serves these bytes as /downloads/version.json from now on (empty: the built-in manifest).
    void setUpdateManifest(const QByteArray& body);
    int refreshCount() const;     // successful and refused calls of /auth/refresh
    int openSocketCount() const;  // authenticated or not

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace veltro::server
