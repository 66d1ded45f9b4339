/*
 * Decides on each close request whether the window is hidden, minimised or destroyed, asking its
 * callbacks at that moment. Only a hide that comes from closing runs the first-hide callbacks;
 * toggle hides the window directly.
 */
#include "core/desktop/window_controller.h"

namespace veltro {

WindowController::WindowController(platform::WindowControl& window, Inputs inputs)
    : m_window(window),
      m_closeToTray(std::move(inputs.closeToTray)),
      m_onFirstHide(std::move(inputs.onFirstHide)),
      m_hintShown(inputs.hintAlreadyShown),
      m_trayShown(std::move(inputs.trayShown)) {}

void WindowController::onWindowClose() {
    // Without a callback, closing hides to the tray; a missing trayShown likewise counts as a
    // visible icon.
    const bool closeToTray = m_closeToTray ? m_closeToTray() : true;
    if (!closeToTray) {
        quit();
        return;
    }
    if (m_trayShown && !m_trayShown()) {
        // Hiding without a tray icon would leave a running program with no way back to it.
        m_window.minimize();
        return;
    }
    hideToTray();
}

void WindowController::hideToTray() {
    m_window.hide();
    if (m_hintShown) return;
    // Set before the callbacks run, so a hide they might cause does not run them again.
    m_hintShown = true;
    if (m_onFirstHide) m_onFirstHide();
    if (m_firstHideHook) m_firstHideHook();
}

void WindowController::show() {
    m_window.show();
    m_window.focus();
}

void WindowController::toggle() {
    if (m_window.isFocused())
        m_window.hide();
    else
        show();
}

void WindowController::quit() {
    m_window.destroy();
}

bool WindowController::isFocused() const {
    return m_window.isFocused();
}

}  // namespace veltro
