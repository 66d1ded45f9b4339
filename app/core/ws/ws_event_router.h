#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>

namespace veltro {

// Hands each socket event frame to the one part of the application that claimed its "type".
// A feature claims the types it handles when it starts, for as long as the claims' owner lives;
// a frame whose type nobody claims is ignored. Each type has one claimant: a second
// claim is a programming error, refused with a warning, and the first claimant keeps the type.
class WsEventRouter : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const QJsonObject& frame)>;

    explicit WsEventRouter(QObject* parent = nullptr);

    // Frames of `type` go to `handler` until `owner` is destroyed (whichever of the two goes
    // first, nothing is left behind). False when the type is claimed already.
    bool claim(const QString& type, QObject* owner, Handler handler);
    bool isClaimed(const QString& type) const { return m_claims.contains(type); }

    // Fed with every event frame of the connection.
    void route(const QJsonObject& frame);

private:
    void release(QObject* owner);

    struct Claim {
        QObject* owner = nullptr;
        Handler handler;
    };

    QHash<QString, Claim> m_claims;  // frame type -> its claimant
};

}  // namespace veltro
