/*
 * Holds what the update prompt shows and turns its two buttons into one closeRequested signal,
 * which showUpdateDialog waits for. The busy flag guards both: while it is set, neither later nor
 * another update has an effect.
 */
#include "core/update/update_dialog_state.h"

#include "core/async/uncaught_error.h"
#include "core/ui/transient_messages.h"
#include "core/update/update_service.h"

namespace veltro {

UpdateDialogState::UpdateDialogState(UpdateAvailable update, platform::UrlOpener* opener,
                                     TransientMessages* messages, QObject* parent)
    : QObject(parent), m_update(std::move(update)), m_opener(opener), m_messages(messages) {}

QString UpdateDialogState::title() const {
    return QStringLiteral("Доступна версия ") + m_update.manifest.version;
}

void UpdateDialogState::later() {
    if (!m_busy) emit closeRequested();
}

void UpdateDialogState::update() {
    if (m_busy) return;
    // On success the flag stays set, so a second press cannot open the address twice or ask to
    // close again.
    m_busy = true;
    emit busyChanged();
    try {
        performUpdate(m_opener, m_update.release);
    } catch (...) {
        // Cleared on failure, so that the user can try again or put the update off.
        m_busy = false;
        emit busyChanged();
        if (m_messages)
            m_messages->show(QStringLiteral("Не удалось обновить: ") +
                             describeException(std::current_exception()));
        return;
    }
    emit closeRequested();
}

}  // namespace veltro
