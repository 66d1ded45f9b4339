#pragma once

#include <functional>

class QQuickWindow;
class QString;

namespace veltro::platform {
class PluginRegistry;
}

namespace veltro::runner {

// Registers the 19 plug-ins in their fixed order. `requestQuit` ends the program; the window
// plug-in calls it when the application destroys the main window. The GStreamer plug-ins come
// from the module in `dataDir`, opened on their first use.
void registerAllPlugins(platform::PluginRegistry& registry, QQuickWindow& window,
                        const QString& dataDir, std::function<void()> requestQuit);

}  // namespace veltro::runner
