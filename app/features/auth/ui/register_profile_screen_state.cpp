/*
 * Finishes the registration: submit checks the three fields and takes the token that the code step
 * left in the registration controller, then completeRegistration creates the account and signs it
 * in. That coroutine works on its own copies and does not use the screen. The controller's state
 * is cleared only at the very end, so after a failure the token is still there for another try.
 */
#include "features/auth/ui/register_profile_screen_state.h"

#include "core/ui/screen_services.h"
#include "core/validators/validators.h"
#include "features/auth/auth_controller.h"
#include "features/auth/data/auth_api.h"
#include "features/auth/ui/registration_controller.h"
#include "features/auth/ui/submission_error.h"

namespace veltro {

namespace {
// Creates the account, signs it in and ends the registration.
QCoro::Task<void> completeRegistration(QPointer<ScreenServices> services, QString token,
                                       QString username, QString password, QString name) {
    // The shared pointer keeps the API alive during the request, while the two controllers are
    // only watched and may vanish in between.
    std::shared_ptr<AuthApi> api = services ? services->authApi() : nullptr;
    QPointer<AuthController> auth = services ? services->auth() : nullptr;
    QPointer<RegistrationController> registration = services ? services->registration() : nullptr;
    if (!api || !auth || !registration) throw std::logic_error("registration services missing");
    AuthResult result = co_await api->complete(token, username, password, name);
    // The controller was present before the request but may have been destroyed during it.
    if (!auth) throw std::logic_error("authentication controller gone");
    co_await auth->completeRegistration(std::move(result));
    // By now the account exists and is signed in, so a vanished registration controller is no
    // error.
    if (registration) registration->reset();
}

}  // namespace

RegisterProfileScreenState::RegisterProfileScreenState(ScreenServices* services, QObject* parent)
    : FormScreenState(services, parent) {
    // canSubmit is computed from the terms tick and the busy flag and has no setter of its own;
    // without these two connections a bound button would not follow either of them.
    connect(this, &RegisterProfileScreenState::termsAcceptedChanged, this,
            &RegisterProfileScreenState::canSubmitChanged);
    connect(this, &FormScreenState::busyChanged, this,
            &RegisterProfileScreenState::canSubmitChanged);
}

void RegisterProfileScreenState::submit() {
    if (!canSubmit()) return;
    setError({});
    m_usernameError = Validators::username(m_username).value_or(QString());
    m_nameError = Validators::name(m_name).value_or(QString());
    m_passwordError = Validators::password(m_password).value_or(QString());
    // All three fields are checked before the messages go out, so the user sees every problem at
    // once.
    emit fieldErrorsChanged();
    if (!m_usernameError.isEmpty() || !m_nameError.isEmpty() || !m_passwordError.isEmpty()) return;
    auto* registration = services() ? services()->registration() : nullptr;
    const auto token = registration ? registration->state().registrationToken : std::nullopt;
    // The token is absent until verifyCode has succeeded and again after a reset.
    if (!token) {
        setError(QStringLiteral("Сессия регистрации истекла"));
        return;
    }
    // The user name and the display name lose their outer spaces, the password stays as typed.
    startSubmission(
        {.work =
             [screenServices = QPointer(services()), token = *token,
              username = m_username.trimmed(), password = m_password, name = m_name.trimmed()] {
                 return completeRegistration(screenServices, token, username, password, name);
             },
         .errorText = [](std::exception_ptr failure) { return submissionErrorText(failure); },
         .finished = [this](bool) { emit submitted(); }});
}

void RegisterProfileScreenState::openTerms() const {
    if (services()) services()->openSitePage(QStringLiteral("/terms.html"));
}

void RegisterProfileScreenState::openPrivacy() const {
    if (services()) services()->openSitePage(QStringLiteral("/privacy.html"));
}

}  // namespace veltro
