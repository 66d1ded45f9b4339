#pragma once

#include "embedder.h"
#include "win32_window.h"

namespace veltro::win {

// The main window: hosts the engine's view and hands the engine every top-level message first.
class EngineWindow : public Win32Window {
public:
    explicit EngineWindow(const embedder::EngineProject& project);
    ~EngineWindow() override;

protected:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
    bool AfterCreate() override;
    void BeforeDestroy() override;

private:
    void ReleaseViewController();

    embedder::EngineProject project_;
    embedder::ViewController* viewController_ = nullptr;
};

}  // namespace veltro::win
