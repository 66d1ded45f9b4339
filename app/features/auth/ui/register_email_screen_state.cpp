#include "features/auth/ui/register_email_screen_state.h"

#include "core/async/start_detached.h"
#include "core/router/app_router.h"
#include "core/ui/screen_services.h"
#include "core/validators/validators.h"
#include "features/auth/ui/registration_controller.h"
#include "features/auth/ui/submission_error.h"

namespace veltro {

RegisterEmailScreenState::RegisterEmailScreenState(ScreenServices* services, QObject* parent)
    : FormScreenState(services, parent) {}

void RegisterEmailScreenState::submit() {
    if (busy()) return;
    setError({});
    m_emailError = Validators::email(m_email).value_or(QString());
    emit fieldErrorsChanged();
    if (!m_emailError.isEmpty()) return;
    setBusy(true);
    startDetached(run(m_email.trimmed()));
}

QCoro::Task<void> RegisterEmailScreenState::run(QString email) {
    QPointer self(this);
    QPointer<RegistrationController> registration = services() ? services()->registration() : nullptr;
    QString failure;
    try {
        if (!registration) throw std::logic_error("no registration controller");
        co_await registration->requestCode(email);
    } catch (...) {
        failure = submissionErrorText(std::current_exception());
    }
    if (!self) co_return;
    setError(failure);
    setBusy(false);
    if (failure.isEmpty() && services() && services()->router()) {
        services()->router()->push(QStringLiteral("/register/code"));
    }
    emit submitted();
}

}  // namespace veltro
