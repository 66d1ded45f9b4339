// /users/*: the own profile, password, account deletion, phone linking, other users.
#pragma once

#include <QHash>
#include <QString>

namespace veltro::server {

class Router;
struct ServerContext;

class ProfileRoutes {
public:
    explicit ProfileRoutes(ServerContext& ctx) : ctx_(ctx) {}
    void registerOn(Router& router);

    int codeLifetimeMs = 10 * 60 * 1000;
    int maxPhoneRequestsPerMinute = 5;

private:
    struct PhoneCode {
        QString e164;
        QString code;
        qint64 expiresAt;
        int attempts = 0;
    };
    ServerContext& ctx_;
    QHash<qint64, PhoneCode> phoneCodes_;         // user -> pending code
    QHash<qint64, QList<qint64>> phoneRequests_;  // user -> request times
};

// "+" and 7 to 15 digits after dropping spaces, dashes, dots and brackets; empty when not a phone.
QString normalisedPhone(const QString& phone);

}  // namespace veltro::server
