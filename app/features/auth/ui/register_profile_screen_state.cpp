#include "features/auth/ui/register_profile_screen_state.h"

#include "core/async/start_detached.h"
#include "core/ui/screen_services.h"
#include "core/validators/validators.h"
#include "features/auth/auth_controller.h"
#include "features/auth/data/auth_api.h"
#include "features/auth/ui/registration_controller.h"
#include "features/auth/ui/submission_error.h"

namespace veltro {

RegisterProfileScreenState::RegisterProfileScreenState(ScreenServices* services, QObject* parent)
    : FormScreenState(services, parent) {
    connect(this, &RegisterProfileScreenState::termsAcceptedChanged, this,
            &RegisterProfileScreenState::canSubmitChanged);
    connect(this, &FormScreenState::busyChanged, this, &RegisterProfileScreenState::canSubmitChanged);
}

void RegisterProfileScreenState::submit() {
    if (!canSubmit()) return;
    setError({});
    m_usernameError = Validators::username(m_username).value_or(QString());
    m_nameError = Validators::name(m_name).value_or(QString());
    m_passwordError = Validators::password(m_password).value_or(QString());
    emit fieldErrorsChanged();
    if (!m_usernameError.isEmpty() || !m_nameError.isEmpty() || !m_passwordError.isEmpty()) return;
    auto* registration = services() ? services()->registration() : nullptr;
    const auto token = registration ? registration->state().registrationToken : std::nullopt;
    if (!token) {
        setError(QStringLiteral("Сессия регистрации истекла"));
        return;
    }
    setBusy(true);
    startDetached(run(*token, m_username.trimmed(), m_password, m_name.trimmed()));
}

QCoro::Task<void> RegisterProfileScreenState::run(QString token, QString username, QString password, QString name) {
    QPointer self(this);
    std::shared_ptr<AuthApi> api = services() ? services()->authApi() : nullptr;
    QPointer<AuthController> auth = services() ? services()->auth() : nullptr;
    QPointer<RegistrationController> registration = services() ? services()->registration() : nullptr;
    QString failure;
    try {
        if (!api || !auth || !registration) throw std::logic_error("registration services missing");
        AuthResult result = co_await api->complete(token, username, password, name);
        if (!auth) throw std::logic_error("authentication controller gone");
        co_await auth->completeRegistration(std::move(result));
        if (registration) registration->reset();
    } catch (...) {
        failure = submissionErrorText(std::current_exception());
    }
    if (!self) co_return;
    setError(failure);
    setBusy(false);
    emit submitted();
}

void RegisterProfileScreenState::openTerms() const {
    if (services()) services()->openSitePage(QStringLiteral("/terms.html"));
}

void RegisterProfileScreenState::openPrivacy() const {
    if (services()) services()->openSitePage(QStringLiteral("/privacy.html"));
}

}  // namespace veltro
