#include "core/ui/transient_messages.h"

namespace veltro {

TransientMessages::TransientMessages(std::chrono::milliseconds duration, QObject* parent) : QObject(parent) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(duration);
    connect(&m_timer, &QTimer::timeout, this, &TransientMessages::next);
}

void TransientMessages::show(const QString& text) {
    m_queue.enqueue(text);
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
        m_current = m_queue.dequeue();
        m_timer.start();
    }
    emit currentChanged();
}

}  // namespace veltro
