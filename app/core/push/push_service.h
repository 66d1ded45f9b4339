#pragma once

#include <QCoroTask>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace veltro {

// Push notifications are not supported on this platform: every step does nothing, and the
// diagnostics say so. New messages reach the desktop through the WebSocket instead.
struct PushDiagnostics {
    QString platform;
    bool supported = false;
    QString permission;
    std::optional<QString> apnsToken;
    std::optional<QString> fcmToken;
    std::optional<QString> error;
};

QCoro::Task<void> initFirebase();
QCoro::Task<void> firebaseBackgroundHandler(QVariantMap message);

class PushService {
public:
    QCoro::Task<void> start();
    QCoro::Task<void> stop();
    QCoro::Task<PushDiagnostics> diagnose();
    bool started() const { return m_started; }

private:
    bool m_started = false;
};

}  // namespace veltro
