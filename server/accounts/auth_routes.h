// /auth/*: registration by e-mail code, sign-in, token refresh and sign-out.
#pragma once

#include <QHash>
#include <QString>

namespace veltro::server {

class Router;
struct ServerContext;

class AuthRoutes {
public:
    explicit AuthRoutes(ServerContext& ctx) : ctx_(ctx) {}
    void registerOn(Router& router);

    int codeLifetimeMs = 10 * 60 * 1000;
    int maxCodeRequestsPerMinute = 10;

private:
    struct PendingCode {
        QString email;
        QString code;
        qint64 expiresAt;
        int attempts = 0;
    };
    struct Registration {
        QString email;
        qint64 expiresAt;
    };

    ServerContext& ctx_;
    QHash<QString, PendingCode> codes_;           // requestId -> code
    QHash<QString, Registration> registrations_;  // registration token -> e-mail
    QHash<QString, QList<qint64>> codeRequests_;  // e-mail -> request times
    // "<account>|<client address>" -> times of wrong passwords within the window
    QHash<QString, QList<qint64>> failedLogins_;
};

QString sixDigitCode();

}  // namespace veltro::server
