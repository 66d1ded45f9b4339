/*
 * Hands a wanted address on as the source, either at once or through a single call that waits for
 * the next frame.
 */
#include "core/ui/deferred_source.h"

#include "core/ui/after_next_frame.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace veltro {

DeferredSource::DeferredSource(QObject* parent) : QObject(parent) {}

void DeferredSource::setWanted(const QUrl& wanted) {
    if (wanted == m_wanted) return;
    m_wanted = wanted;
    emit wantedChanged();
    QQuickWindow* window = m_shownIn ? m_shownIn->window() : nullptr;
    if (wanted.isEmpty() || !window) {
        QObject::disconnect(m_waiting);
        setSource(wanted);
        return;
    }
    setSource({});
    handOnAfterNextFrame();
}

void DeferredSource::setShownIn(QQuickItem* item) {
    if (item == m_shownIn) return;
    m_shownIn = item;
    emit shownInChanged();
}

void DeferredSource::setSource(const QUrl& source) {
    if (source == m_source) return;
    m_source = source;
    emit sourceChanged();
}

void DeferredSource::handOnAfterNextFrame() {
    // One wait serves several changes: the call reads m_wanted when it runs, so A then B within a
    // frame hands on B alone.
    if (m_waiting) return;
    m_waiting = afterNextFrame(*m_shownIn->window(), this, [this] {
        // Cleared before setSource, whose signal may lead to a new wait that a later clearing
        // would forget.
        m_waiting = {};
        setSource(m_wanted);
    });
}

}  // namespace veltro
