#include "features/auth/ui/login_screen_state.h"

#include "core/async/start_detached.h"
#include "core/ui/screen_services.h"
#include "core/validators/validators.h"
#include "features/auth/auth_controller.h"
#include "features/auth/ui/submission_error.h"

namespace veltro {

LoginScreenState::LoginScreenState(ScreenServices* services, QObject* parent) : FormScreenState(services, parent) {}

void LoginScreenState::submit() {
    if (busy()) return;
    setError({});
    m_loginError = Validators::notEmpty(m_login, QStringLiteral("Введите логин")).value_or(QString());
    m_passwordError = Validators::notEmpty(m_password, QStringLiteral("Введите пароль")).value_or(QString());
    emit fieldErrorsChanged();
    if (!m_loginError.isEmpty() || !m_passwordError.isEmpty()) return;
    setBusy(true);
    startDetached(run(m_login.trimmed(), m_password));
}

QCoro::Task<void> LoginScreenState::run(QString login, QString password) {
    QPointer self(this);
    QPointer<AuthController> auth = services() ? services()->auth() : nullptr;
    QString failure;
    try {
        if (!auth) throw std::logic_error("no authentication controller");
        co_await auth->login(login, password);
    } catch (...) {
        failure = submissionErrorText(std::current_exception());
    }
    if (!self) co_return;
    if (!failure.isEmpty()) setError(failure);
    setBusy(false);
    emit submitted();
}

}  // namespace veltro
