#include "core/ui/deferred_source.h"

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
    if (m_waiting) return;
    QQuickWindow* window = m_shownIn->window();
    // A connection made while the window tells of a frame is called from the next one on; the
    // frame is asked for, as nothing else may change in it.
    m_waiting = connect(
        window, &QQuickWindow::frameSwapped, this,
        [this] {
            QObject::disconnect(m_waiting);
            setSource(m_wanted);
        },
        Qt::QueuedConnection);
    window->update();
}

}  // namespace veltro
