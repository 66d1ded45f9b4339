#pragma once

// The embedding interface through which the Windows program hosts the engine that runs `app`.
// The program only ever talks to the engine through these calls; a build picks the library that
// backs them (the stub engine here, the real embedding on Windows).

#include <windows.h>

#include <string>
#include <vector>

namespace veltro::embedder {

// The folder name, inside the base folder, that the engine loads its assets from.
inline constexpr wchar_t kAssetsFolderName[] = L"assets";

// The engine's start record.
struct EngineProject {
    std::wstring assetsPath;
    std::wstring icuDataPath;
    std::wstring aotLibraryPath;
    std::string entrypoint;                        // empty: the engine's default entry point
    std::vector<std::string> entrypointArguments;  // UTF-8, without the program name
};

// Opaque handles owned by the embedding.
struct Engine;
struct ViewController;
struct PluginRegistrar;

// Creates a stopped engine from `project`; nullptr when it cannot be created.
Engine* EmbedderCreateEngine(const EngineProject& project);

// Creates a view of `width` x `height` physical pixels that runs `engine` and takes ownership of
// it (also on failure, when the engine is shut down at once). nullptr when no controller exists.
ViewController* EmbedderCreateViewController(int width, int height, Engine* engine);

// The engine the controller runs; nullptr when it failed to start.
Engine* EmbedderViewControllerEngine(ViewController* controller);

// The engine view's native child window; nullptr when the view could not be created.
HWND EmbedderViewWindow(ViewController* controller);

// Offers one top-level window message to the engine and its plug-ins. Returns true when one of
// them handled it, with the message's result in `result`.
bool EmbedderTopLevelWindowProc(ViewController* controller, HWND window, UINT message,
                                WPARAM wparam, LPARAM lparam, LRESULT* result);

void EmbedderReloadSystemFonts(Engine* engine);
void EmbedderForceRedraw(ViewController* controller);
UINT EmbedderDpiForMonitor(HMONITOR monitor);

// Lets the engine pick up standard output and error after they were reopened on a new console.
void EmbedderResyncOutputStreams();

// The registrar of the plug-in registered under `pluginName` with `engine`.
PluginRegistrar* EmbedderPluginRegistrar(Engine* engine, const char* pluginName);

// Shuts the view and the engine it runs down.
void EmbedderDestroyViewController(ViewController* controller);

// Shuts down an engine that no controller owns.
void EmbedderDestroyEngine(Engine* engine);

}  // namespace veltro::embedder
