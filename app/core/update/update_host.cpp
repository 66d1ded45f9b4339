/*
 * Takes each pending update out of PendingUpdate and opens the prompt for it once the host's
 * window has drawn a frame. The update travels by value in the lambda, as the pending slot is
 * empty by then.
 */
#include "core/update/update_host.h"

#include "core/async/start_detached.h"
#include "core/ui/transient_messages.h"
#include "core/update/pending_update.h"
#include "core/update/update_dialog.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace veltro {

UpdateHost::UpdateHost(PendingUpdate& pending, QQuickItem* host, platform::UrlOpener* opener,
                       TransientMessages* messages, QObject* parent)
    : QObject(parent), m_pending(pending), m_host(host), m_opener(opener), m_messages(messages) {
    connect(&m_pending, &PendingUpdate::changed, this, &UpdateHost::onPendingChanged);
}

void UpdateHost::onPendingChanged() {
    if (!m_pending.value()) return;
    UpdateAvailable update = *m_pending.value();
    // This emits changed and so enters this method again, where the empty value returns at once.
    // The copy above must come first, because value gives a reference to what is cleared here.
    m_pending.set(std::nullopt);
    QQuickWindow* window = m_host ? m_host->window() : nullptr;
    if (!window) return;
    QPointer<UpdateHost> self(this);
    connect(
        window, &QQuickWindow::frameSwapped, this,
        [self, update] {
            // The host may have been destroyed or hidden between the request and the frame.
            if (!self || !self->m_host || !self->m_host->isVisible()) return;
            startDetached(
                showUpdateDialog(self->m_host, update, self->m_opener, self->m_messages.data()));
        },
        Qt::SingleShotConnection);
    // Asks for a frame, as an idle window would not swap one by itself.
    window->update();
}

}  // namespace veltro
