/*
 * Ties the engine's lifetime to that of a native window. AfterCreate builds the engine and its
 * view at the client size, registers the plug-ins, attaches the view and asks for a redraw;
 * HandleMessage offers messages to the engine before the base class. BeforeDestroy and the
 * destructor both go through ReleaseViewController, which does nothing once the controller is
 * gone.
 */
#include "engine_window.h"

#include <cstdio>

#include "register_all_plugins.h"

namespace veltro::win {

using namespace embedder;

EngineWindow::EngineWindow(const EngineProject& project) : project_(project) {}

EngineWindow::~EngineWindow() {
    // The base destructor can no longer reach this class's BeforeDestroy, so the release has to
    // happen here.
    ReleaseViewController();
}

void EngineWindow::ReleaseViewController() {
    if (!viewController_) return;
    ViewController* controller = viewController_;
    // Cleared first: messages that arrive during the shutdown then find no controller in
    // HandleMessage, and a nested call returns at once.
    viewController_ = nullptr;
    EmbedderDestroyViewController(controller);
}

bool EngineWindow::AfterCreate() {
    if (!Win32Window::AfterCreate()) return false;

    const RECT frame = ClientRect();
    ReleaseViewController();
    Engine* engine = EmbedderCreateEngine(project_);
    if (engine) {
        // The controller takes the engine over, even on failure, so no path below destroys it
        // separately.
        viewController_ = EmbedderCreateViewController(frame.right - frame.left,
                                                       frame.bottom - frame.top, engine);
    }
    if (!viewController_) return false;
    Engine* runningEngine = EmbedderViewControllerEngine(viewController_);
    if (!runningEngine) return false;
    HWND view = EmbedderViewWindow(viewController_);
    if (!view) {
        std::fputs("Failed to create view controller.\n", stderr);
        return false;
    }

    RegisterAllPlugins(runningEngine);
    AttachContent(view);
    // The window stays hidden: the application shows it once it is ready.
    EmbedderForceRedraw(viewController_);
    return true;
}

LRESULT EngineWindow::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (viewController_) {
        LRESULT result = 0;
        if (EmbedderTopLevelWindowProc(viewController_, window, message, wparam, lparam, &result)) {
            return result;
        }
    }
    if (message == WM_FONTCHANGE && viewController_) {
        if (Engine* engine = EmbedderViewControllerEngine(viewController_)) {
            EmbedderReloadSystemFonts(engine);
        }
    }
    return Win32Window::HandleMessage(window, message, wparam, lparam);
}

void EngineWindow::BeforeDestroy() {
    ReleaseViewController();
}

}  // namespace veltro::win
