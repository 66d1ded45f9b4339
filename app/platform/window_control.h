#pragma once

#include <functional>

namespace veltro::platform {

// Events of the main window, as the window plug-in reports them.
class WindowListener {
public:
    virtual ~WindowListener() = default;
    virtual void onWindowClose() {}
    virtual void onWindowFocus() {}
    virtual void onWindowBlur() {}
    virtual void onWindowShow() {}
    virtual void onWindowHide() {}
    virtual void onWindowMinimize() {}
    virtual void onWindowRestore() {}
};

// Control of the main window, which the runner owns and creates hidden.
class WindowControl {
public:
    static constexpr const char* registrationName = "window_control";
    virtual ~WindowControl() = default;

    virtual void ensureInitialized() = 0;
    // While set, a close request does not close: it becomes onWindowClose for the listeners.
    virtual void setPreventClose(bool prevent) = 0;
    // Calls `ready` once the window can be shown (at once when it already can).
    virtual void waitUntilReadyToShow(std::function<void()> ready) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void focus() = 0;
    virtual void minimize() = 0;
    virtual bool isVisible() const = 0;
    virtual bool isMinimized() const = 0;
    virtual bool isFocused() const = 0;
    // Destroys the main window, which ends the program.
    virtual void destroy() = 0;

    virtual void addListener(WindowListener* listener) = 0;
    virtual void removeListener(WindowListener* listener) = 0;
};

}  // namespace veltro::platform
