/*
 * Validates the address, asks the registration controller for a code and, on success, pushes the
 * code route. The controller keeps the address and the request id for the next screens, so nothing
 * is passed along with the route.
 */
#include "features/auth/ui/register_email_screen_state.h"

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
    // Sent even when the address is valid, so that the message of an earlier try disappears.
    emit fieldErrorsChanged();
    if (!m_emailError.isEmpty()) return;
    QPointer<RegistrationController> registration =
        services() ? services()->registration() : nullptr;
    startSubmission(
        {.work = [registration, email = m_email.trimmed()]() -> QCoro::Task<void> {
             // Thrown inside the work, so a missing controller ends up as error text like other
             // failures.
             if (!registration) throw std::logic_error("no registration controller");
             return registration->requestCode(email);
         },
         .errorText = [](std::exception_ptr failure) { return submissionErrorText(failure); },
         .finished =
             [this](bool succeeded) {
                 if (succeeded && services() && services()->router()) {
                     services()->router()->push(QStringLiteral("/register/code"));
                 }
                 // Sent after the route change, and after a failure as well.
                 emit submitted();
             }});
}

}  // namespace veltro
