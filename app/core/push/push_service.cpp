/*
 * Provides push coroutines that finish at once: start and stop merely switch the flag behind
 * started(), and diagnose returns a fixed record with no tokens and no error.
 */
#include "core/push/push_service.h"

namespace veltro {

QCoro::Task<void> initFirebase() {
    co_return;
}

QCoro::Task<void> firebaseBackgroundHandler(QVariantMap) {
    co_return;
}

QCoro::Task<void> PushService::start() {
    m_started = true;
    co_return;
}

QCoro::Task<void> PushService::stop() {
    m_started = false;
    co_return;
}

QCoro::Task<PushDiagnostics> PushService::diagnose() {
    co_return PushDiagnostics{QStringLiteral("windows"),
                              false,
                              QStringLiteral("\u2014"),
                              std::nullopt,
                              std::nullopt,
                              std::nullopt};
}

}  // namespace veltro
