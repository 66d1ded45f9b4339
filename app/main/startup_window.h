#pragma once

class QQuickWindow;

namespace veltro::platform {
class Preferences;
class WindowControl;
}  // namespace veltro::platform

namespace veltro {

// Start-up's window step: initialises the plug-in, turns close requests into events and asks to
// show and focus the window once it is ready (unless `startMinimized`), without waiting for that.
// A failure of the later showing is written as "waitUntilReadyToShow failed: " with the error;
// a failure of the step itself passes to the caller.
void prepareWindow(platform::WindowControl& window, bool startMinimized);

// Clears the window to the background of the stored look before the first screen is loaded,
// so that its first frames do not flash white in the dark look. A look that follows the
// desktop starts light, as the theme does until the desktop answers.
void paintStoredThemeBackground(QQuickWindow& window, const platform::Preferences* preferences);

}  // namespace veltro
