#pragma once

#include <QStringList>

class QQmlEngine;
class QQuickWindow;

namespace veltro::platform {
class PluginRegistry;
}

namespace veltro {

// What the runner hands to `app`: the engine and the main window it owns, the registered
// plug-ins, and the command-line arguments without the program name.
struct EngineHost {
    QQmlEngine* engine = nullptr;
    QQuickWindow* window = nullptr;
    platform::PluginRegistry* plugins = nullptr;
    QStringList arguments;
};

// The symbol the runner resolves in the loaded `app` library.
inline constexpr const char* kAppEntrySymbol = "veltro_app_start";
using AppEntryFunction = void (*)(EngineHost*);

}  // namespace veltro
