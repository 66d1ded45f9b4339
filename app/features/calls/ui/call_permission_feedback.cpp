/*
 * Chooses how a refused call is explained to the user. `refused` maps its flag to a result and
 * starts `handleCallPermissionResult` detached. That coroutine ends at once when access was
 * granted, waits on the dialog for a permanent refusal, and otherwise, or with no dialog
 * registered, shows a transient message.
 */
#include "features/calls/ui/call_permission_feedback.h"

#include "core/async/start_detached.h"
#include "core/ui/screen_services.h"
#include "core/ui/transient_messages.h"
#include "features/calls/calls_providers.h"
#include "features/calls/ui/call_permission_dialog_state.h"

#include <QPointer>

namespace veltro {

QString callPermissionRefusedText(bool video) {
    return video ? QStringLiteral("Для звонка нужен доступ к камере и микрофону")
                 : QStringLiteral("Для звонка нужен доступ к микрофону");
}

QCoro::Task<void> handleCallPermissionResult(const QObject* context, CallPermissionResult result,
                                             bool video, TransientMessages* messages) {
    if (result == CallPermissionResult::Granted || !context) co_return;
    if (result == CallPermissionResult::PermanentlyDenied) {
        CallsProviders* providers = CallsProviders::forObject(context);
        QPointer<CallPermissionDialogState> dialog =
            providers ? providers->permissionDialog() : nullptr;
        if (dialog) {
            // Nothing after this await may touch `context` or `messages`: the wait lasts as long
            // as the user leaves the dialog open, and either can be destroyed meanwhile.
            co_await dialog->ask(video);
            co_return;
        }
    }
    // Refused, or refused for good where no dialog is at hand: the message says what is missing.
    if (!messages) {
        // Looked up only when the caller passed no bar of its own; if none is found, no message is
        // shown.
        ScreenServices* services = ScreenServices::forObject(context);
        messages = services ? services->messages() : nullptr;
    }
    if (messages) messages->show(callPermissionRefusedText(video));
}

void CallPermissionFeedback::refused(bool permanently, bool video) {
    startDetached(handleCallPermissionResult(
        this, permanently ? CallPermissionResult::PermanentlyDenied : CallPermissionResult::Denied,
        video));
}

}  // namespace veltro
