/*
 * Checks the sign-in form and hands the sign-in to startSubmission as a work function, an error
 * text function and a finish callback. Both fields are checked before the decision to stop, so
 * both messages can show at once.
 */
#include "features/auth/ui/login_screen_state.h"

#include "core/ui/screen_services.h"
#include "core/validators/validators.h"
#include "features/auth/auth_controller.h"
#include "features/auth/ui/submission_error.h"

namespace veltro {

LoginScreenState::LoginScreenState(ScreenServices* services, QObject* parent)
    : FormScreenState(services, parent) {}

void LoginScreenState::submit() {
    if (busy()) return;
    setError({});
    m_loginError =
        Validators::notEmpty(m_login, QStringLiteral("Введите логин")).value_or(QString());
    m_passwordError =
        Validators::notEmpty(m_password, QStringLiteral("Введите пароль")).value_or(QString());
    emit fieldErrorsChanged();
    if (!m_loginError.isEmpty() || !m_passwordError.isEmpty()) return;
    QPointer<AuthController> auth = services() ? services()->auth() : nullptr;
    // The work owns copies of the input, so later typing does not change a running sign-in. The
    // login loses its outer spaces; the password goes out exactly as typed.
    startSubmission(
        {.work = [auth, login = m_login.trimmed(), password = m_password]() -> QCoro::Task<void> {
             if (!auth) throw std::logic_error("no authentication controller");
             return auth->login(login, password);
         },
         .errorText = [](std::exception_ptr failure) { return submissionErrorText(failure); },
         .finished = [this](bool) { emit submitted(); }});
}

}  // namespace veltro
