// The main window: its size at each DPI, the engine it hosts, its messages and its teardown.

#include <io.h>
#include <windows.h>

#include <cstdio>

#include <string>
#include <vector>

#include "engine_project.h"
#include "engine_window.h"
#include "stub_engine_control.h"
#include "test_harness.h"

using namespace veltro::win;
namespace stub = veltro::stub_engine;

namespace {

// Must match kPlugins in names and order, because the start-up test builds its exact call list
// from it.
const std::vector<std::string> kPluginNames = {
    "audio_playback", "emoji_panel",   "file_dialogs",   "push_core",       "secure_storage",
    "webrtc",         "gallery_saver", "geolocation",    "biometrics",      "desktop_notifications",
    "media_player",   "video_output",  "permissions",    "audio_recording", "screen_info",
    "tray",           "url_opener",    "volume_control", "window_control"};

// A main window opened as the program opens it, on a freshly reset stub engine.
struct OpenedWindow {
    // The comma expression resets the stub and sets the DPI before the window member is built, so
    // records and settings of an earlier test are gone and Open already sees the new DPI.
    explicit OpenedWindow(UINT dpi = 96)
        : window((stub::Reset(), stub::SetDpi(dpi), MakeProject())) {
        opened = window.Open(L"Lumora", {10, 10}, {1280, 720});
    }
    static veltro::embedder::EngineProject MakeProject() {
        auto project = MakeEngineProject(L"data");
        project.entrypointArguments = {"--start-minimized"};
        return project;
    }
    HWND handle() const { return window.WindowHandle(); }

    EngineWindow window;
    bool opened = false;
};

RECT WindowRect(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

std::wstring WindowText(HWND window) {
    wchar_t text[64] = {};
    GetWindowTextW(window, text, 64);
    return text;
}

// What the program asks CreateWindowExW for, seen before the system fits the window to the
// screen (wine's display-less driver has a 1024 x 768 screen).
struct RequestedWindow {
    int x = -1, y = -1, width = -1, height = -1;
};
// A global, because the hook procedure that fills it has no context parameter.
RequestedWindow requested;

LRESULT CALLBACK RecordWindowCreation(int code, WPARAM wparam, LPARAM lparam) {
    if (code == HCBT_CREATEWND) {
        const CREATESTRUCTW* create = reinterpret_cast<CBT_CREATEWNDW*>(lparam)->lpcs;
        // Picks out the main window: it has no parent and passes a creation parameter, while the
        // stub's view has a message-only parent and passes nullptr.
        if (create->lpCreateParams != nullptr && create->hwndParent == nullptr) {
            requested = {create->x, create->y, create->cx, create->cy};
        }
    }
    // A non-zero result would stop the window's creation, so the decision is left to the next
    // hook.
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

bool WindowClassRegistered() {
    WNDCLASSW windowClass{};
    return GetClassInfoW(GetModuleHandleW(nullptr), kRunnerWindowClassName, &windowClass) != 0;
}

bool CallsContain(const std::string& call) {
    for (const std::string& recorded : stub::Calls()) {
        if (recorded == call) return true;
    }
    return false;
}

// Takes the thread's pending quit message, if any; returns its exit code or -1.
int TakeQuitMessage() {
    MSG message;
    // Removes the message as well, so a quit posted in one test does not linger in the queue for
    // the next.
    if (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        return static_cast<int>(message.wParam);
    }
    return -1;
}

// What `action` writes to standard error.
template <class Action>
std::string CaptureStandardError(Action action) {
    // Empties the buffer while stderr still points to its old target, so earlier text stays out of
    // the capture.
    std::fflush(stderr);
    FILE* capture = std::tmpfile();
    const int savedDescriptor = _dup(_fileno(stderr));
    _dup2(_fileno(capture), _fileno(stderr));
    action();
    // Pushes the action's buffered output into the file before the descriptor is switched back.
    std::fflush(stderr);
    _dup2(savedDescriptor, _fileno(stderr));
    _close(savedDescriptor);
    std::string text;
    std::rewind(capture);
    for (int c; (c = std::fgetc(capture)) != EOF;) text += static_cast<char>(c);
    std::fclose(capture);
    return text;
}

}  // namespace

TEST(WindowIsCreatedHiddenAndScaledByTheMonitorDpi) {
    // Expected values are the 96-dpi ones times dpi / 96, cut to whole pixels: at 120 dpi, 10
    // becomes 12.5 and then 12, and 1280 x 720 becomes 1600 x 900.
    struct Case {
        UINT dpi;
        RECT expected;  // left, top, right, bottom
    };
    const Case cases[] = {
        {96, {10, 10, 10 + 1280, 10 + 720}},
        {120, {12, 12, 12 + 1600, 12 + 900}},
        {144, {15, 15, 15 + 1920, 15 + 1080}},
    };
    // Limited to this thread, so windows created by other threads do not disturb the record.
    HHOOK hook = SetWindowsHookExW(WH_CBT, RecordWindowCreation, nullptr, GetCurrentThreadId());
    CHECK(hook != nullptr);
    for (const Case& c : cases) {
        // Back to the -1 values, so a creation the hook misses cannot pass on the numbers of the
        // previous case.
        requested = {};
        OpenedWindow main(c.dpi);
        CHECK(main.opened);
        CHECK_EQ(std::to_string(c.dpi) + " dpi: " + std::to_string(requested.x) + "," +
                     std::to_string(requested.y) + " " + std::to_string(requested.width) + "x" +
                     std::to_string(requested.height),
                 std::to_string(c.dpi) + " dpi: " + std::to_string(c.expected.left) + "," +
                     std::to_string(c.expected.top) + " " +
                     std::to_string(c.expected.right - c.expected.left) + "x" +
                     std::to_string(c.expected.bottom - c.expected.top));
        // Just the corner is compared on the real window; its size may have been fitted to a
        // smaller screen.
        const RECT rect = WindowRect(main.handle());
        CHECK_EQ(rect.left, c.expected.left);
        CHECK_EQ(rect.top, c.expected.top);
        CHECK_EQ(WindowText(main.handle()), std::wstring(L"Lumora"));
        CHECK(!IsWindowVisible(main.handle()));
        const LONG style = GetWindowLongW(main.handle(), GWL_STYLE);
        CHECK_EQ(style & WS_OVERLAPPEDWINDOW, static_cast<LONG>(WS_OVERLAPPEDWINDOW));
        wchar_t className[64] = {};
        GetClassNameW(main.handle(), className, 64);
        CHECK_EQ(std::wstring(className), std::wstring(kRunnerWindowClassName));
    }
    UnhookWindowsHookEx(hook);
}

TEST(OpenStartsTheEngineRegistersThePluginsAndAttachesTheView) {
    OpenedWindow main;
    CHECK(main.opened);

    RECT client{};
    GetClientRect(main.handle(), &client);
    // The view is requested at the client size, which is smaller than the window by its frame, so
    // the numbers are read from the window instead of being written as 1280 x 720.
    std::vector<std::string> expected = {"DpiForMonitor 96", "CreateEngine",
                                         "Argument --start-minimized",
                                         "CreateViewController " + std::to_string(client.right) +
                                             "x" + std::to_string(client.bottom),
                                         "ViewWindow"};
    // Each plug-in gets its registrar immediately before it registers. A wrong pairing would
    // lengthen the Register line and break the match.
    for (const std::string& name : kPluginNames) {
        expected.push_back("PluginRegistrar " + name);
        expected.push_back("Register " + name);
    }
    expected.push_back("ForceRedraw visible=0");
    // Compares the whole list, so an extra, missing or reordered call fails too. The visible=0
    // entry shows that the window was still hidden at the redraw.
    CHECK_EQ(stub::Calls(), expected);

    const auto& project = stub::LastProject();
    CHECK_EQ(project.assetsPath, std::wstring(L"data\\assets"));
    CHECK_EQ(project.icuDataPath, std::wstring(L"data\\icudtl.dat"));
    CHECK_EQ(project.aotLibraryPath, std::wstring(L"data\\app.so"));
    CHECK(project.entrypoint.empty());

    HWND view = stub::LastViewWindow();
    CHECK(view != nullptr);
    // The stub creates the view under the message-only parent, so this proves that AttachContent
    // moved it.
    CHECK(GetParent(view) == main.handle());
    RECT viewRect{};
    GetClientRect(view, &viewRect);
    CHECK_EQ(viewRect.right, client.right);
    CHECK_EQ(viewRect.bottom, client.bottom);
}

TEST(ViewFollowsTheWindowSizeAndTheSuggestedDpiRect) {
    OpenedWindow main;
    HWND view = stub::LastViewWindow();

    SetWindowPos(main.handle(), nullptr, 0, 0, 900, 600,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client{};
    GetClientRect(main.handle(), &client);
    RECT viewRect{};
    GetClientRect(view, &viewRect);
    CHECK_EQ(viewRect.right, client.right);
    CHECK_EQ(viewRect.bottom, client.bottom);

    // WM_DPICHANGED carries the new window rectangle in lparam. 800 x 500 is no scaling of the
    // current 900 x 600, so a match shows that the rectangle itself was used.
    RECT suggested{40, 30, 40 + 800, 30 + 500};
    SendMessageW(main.handle(), WM_DPICHANGED, MAKEWPARAM(120, 120),
                 reinterpret_cast<LPARAM>(&suggested));
    const RECT rect = WindowRect(main.handle());
    CHECK_EQ(rect.left, 40L);
    CHECK_EQ(rect.top, 30L);
    CHECK_EQ(rect.right - rect.left, 800L);
    CHECK_EQ(rect.bottom - rect.top, 500L);
    GetClientRect(main.handle(), &client);
    GetClientRect(view, &viewRect);
    CHECK_EQ(viewRect.right, client.right);
    CHECK_EQ(viewRect.bottom, client.bottom);
}

TEST(EngineSeesEveryMessageFirst) {
    OpenedWindow main;

    // Nothing is claimed yet, so the message passes the engine by and reaches the font reload.
    CHECK_EQ(SendMessageW(main.handle(), WM_FONTCHANGE, 0, 0), static_cast<LRESULT>(0));
    CHECK(CallsContain("ReloadSystemFonts"));

    // A message the engine answers goes no further: the fonts are not reloaded again.
    stub::Reset();
    stub::ClaimTopLevelMessage(WM_FONTCHANGE, 7);
    CHECK_EQ(SendMessageW(main.handle(), WM_FONTCHANGE, 0, 0), static_cast<LRESULT>(7));
    CHECK(!CallsContain("ReloadSystemFonts"));
}

TEST(DestroyingTheWindowShutsTheEngineDownAndEndsTheLoop) {
    bool classRegisteredAtShutdown = false;
    {
        OpenedWindow main;
        main.window.SetQuitWhenClosed(true);
        stub::SetOnDestroyViewController(
            [&] { classRegisteredAtShutdown = WindowClassRegistered(); });
        // Fetched now, because the stub forgets the view when its controller is destroyed.
        HWND view = stub::LastViewWindow();

        DestroyWindow(main.handle());
        CHECK(main.handle() == nullptr);
        CHECK(!IsWindow(view));
        CHECK(CallsContain("DestroyViewController"));
        CHECK(CallsContain("DestroyEngine"));
        CHECK(classRegisteredAtShutdown);
        CHECK_EQ(TakeQuitMessage(), 0);
        // The class goes only with the window object.
        CHECK(WindowClassRegistered());
        // Drops the shutdown records, so that the check after the block can tell whether leaving
        // it shuts anything down again.
        stub::Reset();
    }
    CHECK(!WindowClassRegistered());
    CHECK_EQ(Win32Window::ActiveWindowCount(), 0);
    // The engine was shut down once, with the window.
    CHECK(!CallsContain("DestroyViewController"));

    // A later window registers the class again.
    OpenedWindow again;
    CHECK(again.opened);
}

TEST(ClosingWithoutQuitWhenClosedLeavesTheLoopRunning) {
    OpenedWindow main;
    DestroyWindow(main.handle());
    CHECK(CallsContain("DestroyViewController"));
    // -1 means that no quit message was waiting, in contrast to exit code 0 in the test above.
    CHECK_EQ(TakeQuitMessage(), -1);
}

TEST(DestroyingTheObjectReleasesTheEngineBeforeTheWindowClass) {
    bool classRegisteredAtShutdown = false;
    HWND handle = nullptr;
    {
        OpenedWindow main;
        handle = main.handle();
        // The handle and the flag are declared outside the block, because the hook runs while main
        // is being destroyed at its end.
        stub::SetOnDestroyViewController(
            [&] { classRegisteredAtShutdown = WindowClassRegistered() && IsWindow(handle); });
    }
    CHECK(CallsContain("DestroyViewController"));
    CHECK(CallsContain("DestroyEngine"));
    CHECK(classRegisteredAtShutdown);
    CHECK(!IsWindow(handle));
    CHECK(!WindowClassRegistered());
}

TEST(OpenFailsWhenTheEngineHasNoView) {
    stub::Reset();
    stub::SetViewCreationFails(true);
    {
        // Not an OpenedWindow: its constructor resets the stub and would undo
        // SetViewCreationFails.
        EngineWindow window(MakeEngineProject(L"data"));
        const std::string errorOutput = CaptureStandardError([&] {
            CHECK(!window.Open(L"Lumora", {10, 10}, {1280, 720}));
        });
        CHECK_EQ(errorOutput, std::string("Failed to create view controller.\n"));
        // AfterCreate gives up at the missing view, ahead of plug-in registration and redraw.
        CHECK(!CallsContain("Register audio_playback"));
        CHECK(!CallsContain("ForceRedraw visible=0"));
    }
    // The controller exists without a view and still owns the engine, so a failed Open must not
    // leave it running once the window object is gone.
    CHECK(CallsContain("DestroyEngine"));
    CHECK(!WindowClassRegistered());
}
