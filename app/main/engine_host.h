#pragma once

#include "platform/app_font_files.h"

#include <QFuture>
#include <QStringList>

#include <optional>

class QQmlEngine;
class QQuickWindow;

namespace veltro::platform {
class PluginRegistry;
}

namespace veltro {

// What the runner hands to `app`: the engine and the main window it owns, the registered
// plug-ins, the command-line arguments without the program name, and the adding of the app's
// font files that the runner began before it loaded `app` (none: `app` adds them itself).
struct EngineHost {
    QQmlEngine* engine = nullptr;
    QQuickWindow* window = nullptr;
    platform::PluginRegistry* plugins = nullptr;
    QStringList arguments;
    std::optional<QFuture<platform::AppFontFiles>> appFonts;
};

// The symbol the runner resolves in the loaded `app` library.
inline constexpr const char* kAppEntrySymbol = "veltro_app_start";
using AppEntryFunction = void (*)(EngineHost*);

}  // namespace veltro
