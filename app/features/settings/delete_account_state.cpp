#include "features/settings/delete_account_state.h"

#include "core/async/start_detached.h"
#include "core/ui/screen_services.h"
#include "features/auth/auth_controller.h"
#include "features/settings/account_dialog_error.h"

namespace veltro {

DeleteAccountState::DeleteAccountState(ScreenServices* services, QObject* parent) : FormScreenState(services, parent) {}

void DeleteAccountState::submit() {
    if (busy()) return;
    setBusy(true);
    setError({});
    startDetached(run(m_password));
}

QCoro::Task<void> DeleteAccountState::run(QString password) {
    QPointer self(this);
    QPointer<AuthController> auth = services() ? services()->auth() : nullptr;
    QString failure;
    try {
        if (!auth) throw std::logic_error("no authentication controller");
        co_await auth->deleteAccount(password);
    } catch (...) {
        failure = accountDialogErrorText(std::current_exception());
    }
    if (!self) co_return;
    if (failure.isEmpty()) {
        emit succeeded();
        co_return;
    }
    setBusy(false);
    setError(failure);
}

}  // namespace veltro
