/*
 * Checks the new password's length locally, then hands both passwords to the authentication
 * controller as one submission. A failure becomes the dialog's error line through
 * accountDialogErrorText; a success emits succeeded and then shows a confirmation.
 */
#include "features/settings/change_password_state.h"

#include "core/ui/screen_services.h"
#include "core/ui/transient_messages.h"
#include "features/auth/auth_controller.h"
#include "features/settings/account_dialog_error.h"

namespace veltro {

ChangePasswordState::ChangePasswordState(ScreenServices* services, QObject* parent)
    : FormScreenState(services, parent) {}

void ChangePasswordState::submit() {
    if (busy()) return;
    // The typed text counts, spaces included.
    if (m_new.size() < minimumLength) {
        // Seven UTF-16 units or fewer end here without a request; eight go on.
        setError(QStringLiteral("Новый пароль — минимум 8 символов"));
        return;
    }
    // Both pointers are weak and captured by value, because the lambdas run later; afterSuccess
    // uses messages and not this, as the dialog may be gone by then.
    QPointer<AuthController> auth = services() ? services()->auth() : nullptr;
    QPointer<TransientMessages> messages = services() ? services()->messages() : nullptr;
    startSubmission({.work = [auth, current = m_current, next = m_new]() -> QCoro::Task<void> {
                         // This text does not contain invalid_credentials, so
                         // accountDialogErrorText words it as the general retry.
                         if (!auth) throw std::logic_error("no authentication controller");
                         return auth->changePassword(current, next);
                     },
                     .errorText = accountDialogErrorText,
                     .finished =
                         [this](bool ok) {
                             if (ok) emit succeeded();
                         },
                     .keepBusyOnSuccess = true,
                     // The dialog closes first; the message shows on the screen below.
                     .afterSuccess =
                         [messages] {
                             if (messages) messages->show(QStringLiteral("Пароль изменён"));
                         }});
}

}  // namespace veltro
