#include <windows.h>
// These need windows.h first.
#include <objbase.h>

#include "engine_project.h"
#include "engine_window.h"
#include "utils.h"

namespace {

// Creates the main window and runs the message loop until the window is destroyed.
int RunMainWindow() {
    using namespace veltro::win;
    veltro::embedder::EngineProject project = MakeEngineProject(L"data");
    project.entrypointArguments = CommandLineArgsUtf8();

    EngineWindow window(project);
    if (!window.Open(L"Lumora", {10, 10}, {1280, 720})) return EXIT_FAILURE;
    window.SetQuitWhenClosed(true);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return EXIT_SUCCESS;
}

}  // namespace

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
    // Started from a console, print there; under a debugger, get a console of our own.
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) {
        veltro::win::AttachNewConsole();
    }
    // Failure only leaves the plug-ins that need COM without it.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const int exitCode = RunMainWindow();
    if (SUCCEEDED(com)) CoUninitialize();
    return exitCode;
}
