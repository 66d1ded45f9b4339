#include "features/settings/change_password_state.h"

#include "core/async/start_detached.h"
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
        setError(QStringLiteral("Новый пароль — минимум 8 символов"));
        return;
    }
    setBusy(true);
    setError({});
    startDetached(run(m_current, m_new));
}

QCoro::Task<void> ChangePasswordState::run(QString current, QString next) {
    QPointer self(this);
    QPointer<AuthController> auth = services() ? services()->auth() : nullptr;
    QPointer<TransientMessages> messages = services() ? services()->messages() : nullptr;
    QString failure;
    try {
        if (!auth) throw std::logic_error("no authentication controller");
        co_await auth->changePassword(current, next);
    } catch (...) {
        failure = accountDialogErrorText(std::current_exception());
    }
    if (failure.isEmpty()) {
        // The dialog closes first; the message shows on the screen below.
        if (self) emit succeeded();
        if (messages) messages->show(QStringLiteral("Пароль изменён"));
        co_return;
    }
    if (!self) co_return;
    setBusy(false);
    setError(failure);
}

}  // namespace veltro
