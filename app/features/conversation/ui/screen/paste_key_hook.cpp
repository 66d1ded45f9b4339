/*
 * Moves one event filter along with the scope item: setScope tracks the item's window changes,
 * watchWindow shifts the filter from the former window to the current one, and eventFilter judges
 * the key presses.
 */
#include "features/conversation/ui/screen/paste_key_hook.h"

#include <QKeyEvent>
#include <QQuickWindow>

namespace veltro {

void PasteKeyHook::setScope(QQuickItem* scope) {
    if (scope == m_scope) return;
    if (m_scope) disconnect(m_scope, &QQuickItem::windowChanged, this, nullptr);
    m_scope = scope;
    if (m_scope) {
        connect(m_scope, &QQuickItem::windowChanged, this, &PasteKeyHook::watchWindow);
    }
    // windowChanged reports only later moves, so an item already in a window is picked up here.
    watchWindow(m_scope ? m_scope->window() : nullptr);
    emit scopeChanged();
}

void PasteKeyHook::watchWindow(QQuickWindow* window) {
    if (window == m_window) return;
    if (m_window) m_window->removeEventFilter(this);
    m_window = window;
    if (m_window) m_window->installEventFilter(this);
}

// Every path returns false, so the press still reaches the focused item. Shift or Alt held as well
// makes no difference.
bool PasteKeyHook::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_window || event->type() != QEvent::KeyPress || !m_scope) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool control = key->modifiers() & Qt::ControlModifier;
    const bool meta = key->modifiers() & Qt::MetaModifier;
    if (key->key() != Qt::Key_V || !(control || meta)) return false;
    QQuickItem* focused = m_window->activeFocusItem();
    if (focused && (focused == m_scope || m_scope->isAncestorOf(focused))) emit pasteKey();
    return false;
}

}  // namespace veltro
