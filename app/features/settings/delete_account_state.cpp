/*
 * Sends the typed password to the authentication controller's account deletion as one submission.
 * A success emits succeeded and keeps the form busy, so submit stays blocked while the dialog
 * closes; a failure is worded by accountDialogErrorText.
 */
#include "features/settings/delete_account_state.h"

#include "core/ui/screen_services.h"
#include "features/auth/auth_controller.h"
#include "features/settings/account_dialog_error.h"

namespace veltro {

DeleteAccountState::DeleteAccountState(ScreenServices* services, QObject* parent)
    : FormScreenState(services, parent) {}

void DeleteAccountState::submit() {
    if (busy()) return;
    QPointer<AuthController> auth = services() ? services()->auth() : nullptr;
    startSubmission({.work = [auth, password = m_password]() -> QCoro::Task<void> {
                         // Checked when the work runs, as the weak pointer may have been cleared
                         // since submit.
                         if (!auth) throw std::logic_error("no authentication controller");
                         return auth->deleteAccount(password);
                     },
                     .errorText = accountDialogErrorText,
                     .finished =
                         [this](bool ok) {
                             if (ok) emit succeeded();
                         },
                     .keepBusyOnSuccess = true});
}

}  // namespace veltro
