/*
 * Turns the window's signals and events into listener calls, and the application's requests into
 * calls on the window. Focus and minimize changes arrive as signals; show, hide and close are
 * caught by an event filter installed on the window. While closing is prevented, a close is
 * swallowed and only reported, which leaves it to the application to call destroy(). That hides
 * the window and asks the program to quit, but does not delete the window.
 */
#include "window_control_plugin.h"

#include <QCloseEvent>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>

namespace veltro::plugins {

QtWindowControl::QtWindowControl(QQuickWindow& window, std::function<void()> requestQuit)
    : m_window(&window), m_requestQuit(std::move(requestQuit)) {
    window.installEventFilter(this);
    connect(&window, &QWindow::activeChanged, this, [this] {
        if (!m_window) return;
        if (m_window->isActive())
            notify([](auto* l) { l->onWindowFocus(); });
        else
            notify([](auto* l) { l->onWindowBlur(); });
    });
    // Any state but minimized counts as a restore: going from minimized to maximized calls
    // onWindowRestore.
    connect(&window, &QWindow::windowStateChanged, this, [this](Qt::WindowState state) {
        if (state == Qt::WindowMinimized)
            notify([](auto* l) { l->onWindowMinimize(); });
        else
            notify([](auto* l) { l->onWindowRestore(); });
    });
}

// The timer is bound to this object, so `ready` is dropped if the object dies before the event
// loop gets to it.
void QtWindowControl::waitUntilReadyToShow(std::function<void()> ready) {
    // The window can be shown as soon as the event loop runs.
    QTimer::singleShot(0, this, [ready = std::move(ready)] { ready(); });
}

void QtWindowControl::show() {
    // The pointer clears itself when the window is deleted; the call then does nothing.
    if (!m_window) return;
    if (m_window->windowState() == Qt::WindowMinimized) m_window->showNormal();
    m_window->show();
}

void QtWindowControl::hide() {
    if (m_window) m_window->hide();
}

void QtWindowControl::focus() {
    if (!m_window) return;
    m_window->raise();
    m_window->requestActivate();
}

void QtWindowControl::minimize() {
    if (m_window) m_window->showMinimized();
}

bool QtWindowControl::isVisible() const {
    return m_window && m_window->isVisible();
}

bool QtWindowControl::isMinimized() const {
    return m_window && m_window->windowState() == Qt::WindowMinimized;
}

bool QtWindowControl::isFocused() const {
    return m_window && m_window->isActive();
}

void QtWindowControl::destroy() {
    // Set before hiding and never cleared: from here on a close event passes through, instead of
    // being held back or starting destroy() again.
    m_destroying = true;
    if (m_window) m_window->hide();
    m_requestQuit();
}

void QtWindowControl::addListener(platform::WindowListener* listener) {
    if (std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void QtWindowControl::removeListener(platform::WindowListener* listener) {
    std::erase(m_listeners, listener);
}

template <class Call>
void QtWindowControl::notify(Call call) {
    const auto listeners = m_listeners;  // a listener may unregister itself
    for (auto* listener : listeners) call(listener);
}

bool QtWindowControl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window) {
        switch (event->type()) {
            case QEvent::Close:
                if (m_preventClose && !m_destroying) {
                    event->ignore();
                    notify([](auto* l) { l->onWindowClose(); });
                    // Returning true stops the event here, so the window itself never handles the
                    // close.
                    return true;
                }
                // Closing without the guard ends the program, as destroying the window does.
                if (!m_destroying) destroy();
                break;
            case QEvent::Show:
                notify([](auto* l) { l->onWindowShow(); });
                break;
            case QEvent::Hide:
                notify([](auto* l) { l->onWindowHide(); });
                break;
            default:
                break;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace veltro::plugins
