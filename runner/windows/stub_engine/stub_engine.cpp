/*
 * Plays the engine for tests and trial runs by writing down calls and creating an empty native
 * window as the view. The embedder functions share one State object, which the stub_engine
 * functions set up and read back; Record adds to its call list and, if asked, to a trace file. A
 * controller owns its engine and the engine owns its registrars, so destroying the controller ends
 * them all.
 */
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

#include "embedder.h"
#include "stub_engine_control.h"
#include "stub_engine_registrar.h"

namespace veltro::embedder {
struct PluginRegistrar {
    std::string pluginName;
};
struct Engine {
    EngineProject project;
    // Held by pointer so that a registrar already handed out keeps its address when the vector
    // grows.
    std::vector<std::unique_ptr<PluginRegistrar>> registrars;
};
struct ViewController {
    std::unique_ptr<Engine> engine;
    HWND view = nullptr;
};
}  // namespace veltro::embedder

namespace veltro::stub_engine {

using namespace embedder;

namespace {
constexpr wchar_t kViewClassName[] = L"VELTRO_STUB_ENGINE_VIEW";

struct State {
    std::vector<std::string> calls;
    UINT dpi = 0;  // 0: from the environment, else 96
    bool viewCreationFails = false;
    std::map<UINT, LRESULT> claimedMessages;
    std::function<void()> onDestroyViewController;
    EngineProject lastProject;
    HWND lastView = nullptr;
};

// Built on first use, so it is ready whatever the order in which globals of other files are
// initialized.
State& state() {
    static State instance;
    return instance;
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

void Record(const std::string& call) {
    state().calls.push_back(call);
    const std::string tracePath = Environment("VELTRO_STUB_ENGINE_TRACE");
    if (tracePath.empty()) return;
    // Opened and closed for each line, so earlier lines are already in the file if the program
    // ends abruptly. Append mode also means that a second run adds to the same file.
    if (FILE* trace = std::fopen(tracePath.c_str(), "ab")) {
        std::fprintf(trace, "%s\n", call.c_str());
        std::fclose(trace);
    }
}

HWND CreateViewWindow(int width, int height) {
    static bool registered = false;
    if (!registered) {
        WNDCLASSW viewClass{};
        viewClass.lpfnWndProc = DefWindowProcW;
        viewClass.hInstance = GetModuleHandleW(nullptr);
        viewClass.lpszClassName = kViewClassName;
        // Stays false after a failed registration, so the next view tries again.
        registered = RegisterClassW(&viewClass) != 0;
    }
    // Parked under the message-only parent until the runner attaches it to its window.
    return CreateWindowExW(0, kViewClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                           HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
}
}  // namespace

const std::vector<std::string>& Calls() {
    return state().calls;
}

// Clears settings and records but leaves existing controllers and their windows alone, so a test
// can call it while its window is open.
void Reset() {
    State& s = state();
    s.calls.clear();
    s.dpi = 0;
    s.viewCreationFails = false;
    s.claimedMessages.clear();
    s.onDestroyViewController = nullptr;
    s.lastProject = {};
    s.lastView = nullptr;
}

void SetDpi(UINT dpi) {
    state().dpi = dpi;
}
void SetViewCreationFails(bool fails) {
    state().viewCreationFails = fails;
}
void ClaimTopLevelMessage(UINT message, LRESULT result) {
    state().claimedMessages[message] = result;
}
void SetOnDestroyViewController(std::function<void()> hook) {
    state().onDestroyViewController = std::move(hook);
}
const EngineProject& LastProject() {
    return state().lastProject;
}
HWND LastViewWindow() {
    return state().lastView;
}

}  // namespace veltro::stub_engine

namespace veltro::embedder {

using stub_engine::CreateViewWindow;
using stub_engine::Environment;
using stub_engine::Record;
using stub_engine::state;

Engine* EmbedderCreateEngine(const EngineProject& project) {
    Record("CreateEngine");
    for (const std::string& argument : project.entrypointArguments) Record("Argument " + argument);
    // A separate copy, so LastProject stays readable after the engine is gone.
    state().lastProject = project;
    auto* engine = new Engine;
    engine->project = project;
    return engine;
}

ViewController* EmbedderCreateViewController(int width, int height, Engine* engine) {
    Record("CreateViewController " + std::to_string(width) + "x" + std::to_string(height));
    auto* controller = new ViewController;
    // Ownership passes before the view is attempted, so a controller without a view still shuts
    // its engine down.
    controller->engine.reset(engine);
    if (!state().viewCreationFails) controller->view = CreateViewWindow(width, height);
    state().lastView = controller->view;
    return controller;
}

Engine* EmbedderViewControllerEngine(ViewController* controller) {
    return controller->engine.get();
}

HWND EmbedderViewWindow(ViewController* controller) {
    Record("ViewWindow");
    return controller->view;
}

// Unclaimed messages leave no record, which keeps the call list independent of how many messages
// the system happens to send.
bool EmbedderTopLevelWindowProc(ViewController*, HWND, UINT message, WPARAM, LPARAM,
                                LRESULT* result) {
    const auto claimed = state().claimedMessages.find(message);
    if (claimed == state().claimedMessages.end()) return false;
    Record("TopLevelWindowProc handled " + std::to_string(message));
    *result = claimed->second;
    return true;
}

void EmbedderReloadSystemFonts(Engine*) {
    Record("ReloadSystemFonts");
}

void EmbedderForceRedraw(ViewController* controller) {
    // This finds the main window once the view has been attached to it, hence the call after
    // AttachContent.
    HWND mainWindow = GetAncestor(controller->view, GA_ROOT);
    Record(std::string("ForceRedraw visible=") + (IsWindowVisible(mainWindow) ? "1" : "0"));
    if (Environment("VELTRO_STUB_ENGINE_CLOSE") == "1") {
        // Posted, not sent: the close waits for the message loop instead of destroying the window
        // in the middle of AfterCreate.
        PostMessageW(mainWindow, WM_CLOSE, 0, 0);
    }
}

UINT EmbedderDpiForMonitor(HMONITOR) {
    UINT dpi = state().dpi;
    // SetDpi wins over the environment; an unset or non-numeric variable parses as 0 and falls
    // through to 96.
    if (dpi == 0) dpi = static_cast<UINT>(std::atoi(Environment("VELTRO_STUB_ENGINE_DPI").c_str()));
    if (dpi == 0) dpi = 96;
    Record("DpiForMonitor " + std::to_string(dpi));
    return dpi;
}

void EmbedderResyncOutputStreams() {
    Record("ResyncOutputStreams");
}

PluginRegistrar* EmbedderPluginRegistrar(Engine* engine, const char* pluginName) {
    Record(std::string("PluginRegistrar ") + pluginName);
    engine->registrars.push_back(std::make_unique<PluginRegistrar>(PluginRegistrar{pluginName}));
    return engine->registrars.back().get();
}

void EmbedderDestroyViewController(ViewController* controller) {
    Record("DestroyViewController");
    // Runs while the view and the engine still exist, so the hook can look at the state at
    // shutdown.
    if (state().onDestroyViewController) state().onDestroyViewController();
    if (controller->view) DestroyWindow(controller->view);
    if (state().lastView == controller->view) state().lastView = nullptr;
    // release() gives the engine up, so that the delete below does not free it a second time.
    EmbedderDestroyEngine(controller->engine.release());
    delete controller;
}

void EmbedderDestroyEngine(Engine* engine) {
    if (!engine) return;
    Record("DestroyEngine");
    delete engine;
}

}  // namespace veltro::embedder

namespace veltro::stub_engine {

void RecordRegistration(const char* pluginName, embedder::PluginRegistrar* registrar) {
    std::string call = std::string("Register ") + pluginName;
    if (!registrar) {
        call += " without a registrar";
    } else if (registrar->pluginName != pluginName) {
        call += " with the registrar of " + registrar->pluginName;
    }
    Record(call);
}

}  // namespace veltro::stub_engine
