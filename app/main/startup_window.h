#pragma once

namespace veltro::platform {
class WindowControl;
}

namespace veltro {

// Start-up's window step: initialises the plug-in, turns close requests into events and asks to
// show and focus the window once it is ready (unless `startMinimized`), without waiting for that.
// A failure of the later showing is written as "waitUntilReadyToShow failed: " with the error;
// a failure of the step itself passes to the caller.
void prepareWindow(platform::WindowControl& window, bool startMinimized);

}  // namespace veltro
