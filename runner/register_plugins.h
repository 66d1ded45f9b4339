#pragma once

#include <functional>

class QQuickWindow;

namespace veltro::platform {
class PluginRegistry;
}

namespace veltro::runner {

// Registers the 19 plug-ins in their fixed order. `requestQuit` ends the program; the window
// plug-in calls it when the application destroys the main window.
void registerAllPlugins(platform::PluginRegistry& registry, QQuickWindow& window,
                        std::function<void()> requestQuit);

}  // namespace veltro::runner
