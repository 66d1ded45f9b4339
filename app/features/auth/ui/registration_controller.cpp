/*
 * Calls the API for each registration step and stores what it returns for the next one: the
 * address and request id, then the token. State is written only after a successful reply and only
 * if the controller still exists.
 */
#include "features/auth/ui/registration_controller.h"

#include "core/async/owner_guard.h"
#include "features/auth/data/auth_api.h"

#include <QPointer>

namespace veltro {

RegistrationController::RegistrationController(std::shared_ptr<AuthApi> api, QObject* parent)
    : QObject(parent), m_api(std::move(api)) {}

QCoro::Task<void> RegistrationController::requestCode(QString email) {
    const OwnerGuard guard(this);
    const QString requestId = co_await m_api->registerEmail(email);
    if (!guard.gone()) setState(m_state.copyWith(email, requestId));
}

QCoro::Task<void> RegistrationController::resendCode() {
    if (!m_state.email) co_return;
    const OwnerGuard guard(this);
    const QString requestId = co_await m_api->registerEmail(*m_state.email);
    // The absent first value keeps the address; the new request id replaces the old one, so
    // verifyCode works with the latest request.
    if (!guard.gone()) setState(m_state.copyWith(std::nullopt, requestId));
}

QCoro::Task<void> RegistrationController::verifyCode(QString code) {
    // In a coroutine this error surfaces when the task is awaited, not at the call.
    if (!m_state.requestId) throw RegistrationStateError("requestId отсутствует");
    const OwnerGuard guard(this);
    const QString token = co_await m_api->verify(*m_state.requestId, code);
    if (!guard.gone()) setState(m_state.copyWith(std::nullopt, std::nullopt, token));
}

void RegistrationController::reset() {
    // Replaces the whole state, because copyWith can only keep or set a field, not clear it.
    setState({});
}

void RegistrationController::setState(RegistrationState state) {
    m_state = std::move(state);
    emit stateChanged();
}

}  // namespace veltro
