#pragma once

#include "platform/window_control.h"

#include <QCoroTask>

#include <functional>

namespace veltro {

// What closing the main window does (hide to the tray or end the program), the one-off notice
// of the first hide, and the show / toggle / quit operations of the tray and the notifications.
class WindowController final : public platform::WindowListener {
public:
    struct Inputs {
        // The current close-to-tray preference, read at every close.
        std::function<bool()> closeToTray;
        // Runs once, the first time the window hides to the tray (start-up: markTrayHintShown).
        std::function<void()> onFirstHide;
        // Whether the tray notice was shown in an earlier run.
        bool hintAlreadyShown = false;
        // Whether a tray icon is actually shown, so that a hidden window can be brought back.
        std::function<bool()> trayShown;
    };

    WindowController(platform::WindowControl& window, Inputs inputs);

    // Nothing to prepare; start-up awaits it and then registers the controller as listener.
    QCoro::Task<void> start() { co_return; }

    // Close request of the window plug-in. With close-to-tray on the window hides (or, when no
    // tray icon is shown, minimises so that it stays reachable); off, the program ends.
    void onWindowClose() override;

    void show();
    // Hides a focused window, shows any other (left click on the tray icon).
    void toggle();
    void quit();
    bool isFocused() const;

    // The extra hook of the first hide (start-up: the tray notice).
    void setFirstHideHook(std::function<void()> hook) { m_firstHideHook = std::move(hook); }
    bool hintShown() const { return m_hintShown; }

private:
    void hideToTray();

    platform::WindowControl& m_window;
    std::function<bool()> m_closeToTray;
    std::function<void()> m_onFirstHide;
    bool m_hintShown;
    std::function<bool()> m_trayShown;
    std::function<void()> m_firstHideHook;
};

}  // namespace veltro
