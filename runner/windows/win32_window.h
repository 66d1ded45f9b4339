#pragma once

#include <windows.h>

#include <string>

namespace veltro::win {

// A top-level window of the program's window class that forwards its messages to this object.
class Win32Window {
public:
    struct Point {
        int x;
        int y;
    };
    struct Size {
        int width;
        int height;
    };

    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Creates the native window, hidden, at `origin` with `size` in logical pixels scaled by the
    // DPI of the nearest monitor. Returns whether the window and its content were created.
    bool Open(const std::wstring& title, Point origin, Size size);

    // Destroys the native window, if any; unregisters the window class once no window object is
    // left.
    void DestroyNativeWindow();

    RECT ClientRect() const;
    HWND WindowHandle() const { return window_; }

    // Makes `content` the child that fills the client area and has the keyboard focus.
    void AttachContent(HWND content);

    // When set, closing the window ends the thread's message loop.
    void SetQuitWhenClosed(bool quitWhenClosed) { quitWhenClosed_ = quitWhenClosed; }

    static LRESULT CALLBACK StaticWindowProc(HWND window, UINT message, WPARAM wparam,
                                             LPARAM lparam);

    static int ActiveWindowCount() { return activeWindowCount_; }

protected:
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    virtual bool AfterCreate() { return true; }
    virtual void BeforeDestroy() {}

private:
    static void UnregisterWindowClassIfUnused();

    bool quitWhenClosed_ = false;
    HWND window_ = nullptr;
    HWND content_ = nullptr;

    static int activeWindowCount_;
    static bool windowClassRegistered_;
};

// The name of the program's window class.
inline constexpr wchar_t kRunnerWindowClassName[] = L"VELTRO_RUNNER_WINDOW";

// The resource id of the program's icon.
inline constexpr int kAppIconResourceId = 101;

}  // namespace veltro::win
