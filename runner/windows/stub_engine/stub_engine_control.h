#pragma once

// Controls and records of the stub engine, for tests. The stub stands in for the real embedding:
// it creates a plain child window as the engine's view and records every call it receives.
//
// Environment variables read by the stub (for runs of the real program):
//   VELTRO_STUB_ENGINE_TRACE  a file that receives every recorded call, one line each
//   VELTRO_STUB_ENGINE_CLOSE  when "1", the main window is asked to close once it is set up,
//                             as the application does through its window control plug-in
//   VELTRO_STUB_ENGINE_DPI    the DPI reported for every monitor (default 96)

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "embedder.h"

namespace veltro::stub_engine {

// Every call received since the last Reset, in order ("CreateEngine", "Register tray", ...).
const std::vector<std::string>& Calls();
void Reset();

void SetDpi(UINT dpi);
// When set, the next controllers get no view.
void SetViewCreationFails(bool fails);
// Makes the engine claim `message`, answering it with `result`.
void ClaimTopLevelMessage(UINT message, LRESULT result);
// Runs when a view controller is destroyed, before its view and engine are shut down.
void SetOnDestroyViewController(std::function<void()> hook);

// The project of the last engine created, and the view window of the last controller.
const embedder::EngineProject& LastProject();
HWND LastViewWindow();

}  // namespace veltro::stub_engine
