/*
 * Wraps one native top-level window in an object and routes its messages back to that object. Open
 * registers the shared window class on first use and creates the window with the object's pointer
 * as creation parameter; StaticWindowProc stores that pointer in the window during WM_NCCREATE and
 * hands later messages to HandleMessage. A static count of live objects decides when the class may
 * be unregistered. The native window can go away through DestroyNativeWindow or by being closed,
 * and both ways pass through WM_DESTROY.
 */
#include "win32_window.h"

#include "embedder.h"
#include "system_theme.h"

namespace veltro::win {

int Win32Window::activeWindowCount_ = 0;
bool Win32Window::windowClassRegistered_ = false;

namespace {
constexpr double kBaseDpi = 96.0;

// Truncates towards zero: at 120 DPI the scale is 1.25, so 15 logical pixels become 18, not 18.75.
int Scale(int logical, double scale) {
    return static_cast<int>(logical * scale);
}

void RegisterWindowClass() {
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = Win32Window::StaticWindowProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(kAppIconResourceId));
    windowClass.hbrBackground = nullptr;
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = kRunnerWindowClassName;
    RegisterClassW(&windowClass);
}

// Scales the non-client area with the monitor's DPI on systems that offer it.
void EnableNonClientDpiScalingIfAvailable(HWND window) {
    HMODULE user32 = LoadLibraryA("User32.dll");
    if (!user32) return;
    using EnableNonClientDpiScalingFunction = BOOL(WINAPI*)(HWND);
    auto enable = reinterpret_cast<EnableNonClientDpiScalingFunction>(
        reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable) enable(window);
    FreeLibrary(user32);
}
}  // namespace

Win32Window::Win32Window() {
    // Counts objects rather than native windows, so the class stays registered while a closed
    // window's object can still be opened again.
    ++activeWindowCount_;
}

Win32Window::~Win32Window() {
    // Lowered first so that DestroyNativeWindow sees zero for the last object and unregisters the
    // class. A derived class's BeforeDestroy no longer runs from here, because its part of the
    // object is already gone.
    --activeWindowCount_;
    DestroyNativeWindow();
}

bool Win32Window::Open(const std::wstring& title, Point origin, Size size) {
    DestroyNativeWindow();

    if (!windowClassRegistered_) {
        RegisterWindowClass();
        windowClassRegistered_ = true;
    }

    const POINT target{origin.x, origin.y};
    HMONITOR monitor = MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST);
    const double scale = embedder::EmbedderDpiForMonitor(monitor) / kBaseDpi;

    // `this` travels as the creation parameter; WM_NCCREATE arrives before this call returns and
    // sets window_ on the object.
    HWND window = CreateWindowExW(0, kRunnerWindowClassName, title.c_str(), WS_OVERLAPPEDWINDOW,
                                  Scale(origin.x, scale), Scale(origin.y, scale),
                                  Scale(size.width, scale), Scale(size.height, scale), nullptr,
                                  nullptr, GetModuleHandleW(nullptr), this);
    if (!window) return false;

    ApplySystemTheme(window);
    return AfterCreate();
}

void Win32Window::DestroyNativeWindow() {
    // Runs even when no window exists, and again from WM_DESTROY when one does, so overrides must
    // tolerate repeated calls.
    BeforeDestroy();
    if (window_) {
        HWND window = window_;
        // Cleared before DestroyWindow, which sends WM_DESTROY synchronously, so a nested call
        // from BeforeDestroy finds nothing left to destroy.
        window_ = nullptr;
        DestroyWindow(window);
    }
    UnregisterWindowClassIfUnused();
}

void Win32Window::UnregisterWindowClassIfUnused() {
    if (activeWindowCount_ != 0) return;
    // Cleared so that a window created later in the process registers the class again. It fails
    // while a window of the class still exists (during the destroy of the last one).
    if (UnregisterClassW(kRunnerWindowClassName, GetModuleHandleW(nullptr))) {
        windowClassRegistered_ = false;
    }
}

RECT Win32Window::ClientRect() const {
    RECT rect{};
    GetClientRect(window_, &rect);
    return rect;
}

void Win32Window::AttachContent(HWND content) {
    content_ = content;
    SetParent(content, window_);
    const RECT frame = ClientRect();
    MoveWindow(content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
               TRUE);
    SetFocus(content_);
}

LRESULT CALLBACK Win32Window::StaticWindowProc(HWND window, UINT message, WPARAM wparam,
                                               LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
        auto* self = static_cast<Win32Window*>(create->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        EnableNonClientDpiScalingIfAvailable(window);
        self->window_ = window;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    // Null for messages that come before WM_NCCREATE, such as WM_GETMINMAXINFO; those get the
    // default handling.
    if (auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
        return self->HandleMessage(window, message, wparam, lparam);
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_DESTROY:
            window_ = nullptr;
            BeforeDestroy();
            UnregisterWindowClassIfUnused();
            if (quitWhenClosed_) PostQuitMessage(0);
            return 0;
        case WM_SIZE:
            // Sizing messages can arrive before AttachContent has supplied a child.
            if (content_) {
                const RECT frame = ClientRect();
                MoveWindow(content_, frame.left, frame.top, frame.right - frame.left,
                           frame.bottom - frame.top, TRUE);
            }
            return 0;
        case WM_ACTIVATE:
            if (content_) SetFocus(content_);
            return 0;
        case WM_DPICHANGED: {
            const auto* suggested = reinterpret_cast<const RECT*>(lparam);
            // Takes the rectangle Windows proposes for the new DPI; the size change then comes
            // back as WM_SIZE, which refits the content.
            SetWindowPos(window, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_DWMCOLORIZATIONCOLORCHANGED:
            ApplySystemTheme(window);
            return 0;
        default:
            return DefWindowProcW(window, message, wparam, lparam);
    }
}

}  // namespace veltro::win
