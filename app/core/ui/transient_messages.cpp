/*
 * Shows queued texts one at a time. The single step is next, which runs when the single-shot timer
 * fires, on dismiss, and when a message arrives while none shows; each message carries its own
 * duration in the queue.
 */
#include "core/ui/transient_messages.h"

namespace veltro {

TransientMessages::TransientMessages(std::chrono::milliseconds duration,
                                     std::chrono::milliseconds progressDuration, QObject* parent)
    : QObject(parent), m_duration(duration), m_progressDuration(progressDuration) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &TransientMessages::next);
}

void TransientMessages::show(const QString& text) {
    enqueue({text, m_duration});
}
void TransientMessages::showProgress(const QString& text) {
    enqueue({text, m_progressDuration});
}

void TransientMessages::enqueue(Message message) {
    m_queue.enqueue(std::move(message));
    // The first message leaves the queue at once: after three calls of show in a row one shows and
    // waiting gives 2.
    if (!m_showing) next();
}

void TransientMessages::dismiss() {
    if (m_showing) next();
}

void TransientMessages::next() {
    m_timer.stop();
    if (m_queue.isEmpty()) {
        m_showing = false;
        m_current.clear();
    } else {
        m_showing = true;
        const auto message = m_queue.dequeue();
        m_current = message.text;
        m_timer.start(message.duration);
    }
    // Both properties notify through this signal, so it is also sent when the bar empties.
    emit currentChanged();
}

}  // namespace veltro
