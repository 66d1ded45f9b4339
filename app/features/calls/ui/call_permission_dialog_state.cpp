/*
 * Keeps the open flag and the wording of one permission dialog and turns its closing into the end
 * of a coroutine. `ask` opens it and suspends until `closed` fires; `cancel`, `openSettings` and
 * the destructor lead there. The object registers itself with its CallsProviders, from the
 * constructor when they are passed, otherwise from `classBegin`.
 */
#include "features/calls/ui/call_permission_dialog_state.h"

#include "features/calls/calls_providers.h"

#include <QCoroSignal>

namespace veltro {

CallPermissionDialogState::CallPermissionDialogState(CallsProviders* providers, QObject* parent)
    : QObject(parent), m_providers(providers) {
    host();
}

CallPermissionDialogState::~CallPermissionDialogState() {
    // Whoever waits for the answer is not left waiting.
    if (m_open) emit closed();
}

void CallPermissionDialogState::classBegin() {
    if (m_providers) return;
    m_providers = CallsProviders::forObject(this);
    host();
}

void CallPermissionDialogState::host() {
    if (m_providers) m_providers->setPermissionDialog(this);
}

QString CallPermissionDialogState::titleFor(bool video) {
    return video ? QStringLiteral("Доступ к камере и микрофону запрещён")
                 : QStringLiteral("Доступ к микрофону запрещён");
}

QString CallPermissionDialogState::title() const {
    return titleFor(m_video);
}

QString CallPermissionDialogState::text() const {
    return QStringLiteral("Разрешите доступ в Настройках устройства, чтобы звонить");
}

// A second call while the dialog is open replaces the wording, and both callers resume on the same
// `closed`.
QCoro::Task<void> CallPermissionDialogState::ask(bool video) {
    m_video = video;
    m_open = true;
    emit changed();
    co_await qCoro(this, &CallPermissionDialogState::closed);
}

void CallPermissionDialogState::cancel() {
    close();
}

void CallPermissionDialogState::openSettings() {
    if (!m_open) return;
    close();
    if (m_providers) m_providers->openAppSettings();
}

// `m_open` drops before the signals, so a slot that closes again finds nothing to do and `closed`
// is sent once for each opening.
void CallPermissionDialogState::close() {
    if (!m_open) return;
    m_open = false;
    emit changed();
    emit closed();
}

}  // namespace veltro
