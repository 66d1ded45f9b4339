// The title bar follows "AppsUseLightTheme" under the current user's key (written for real in
// the test's wine prefix); the window attribute call is recorded, as wine only stubs it.

#include <windows.h>

#include <optional>
#include <vector>

#include "engine_project.h"
#include "engine_window.h"
#include "stub_engine_control.h"
#include "system_theme.h"
#include "test_harness.h"

using namespace veltro::win;

namespace {

struct AttributeCall {
    HWND window;
    DWORD attribute;
    BOOL value;
    DWORD size;
};
// Shared by the tests here; SetLightTheme empties it, so each count starts from the latest theme
// change.
std::vector<AttributeCall> attributeCalls;

// Copies the BOOL out during the call, because the pointer may lead to a local variable of the
// caller. The size is recorded too, so a test can confirm that a BOOL was meant.
HRESULT WINAPI RecordAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size) {
    attributeCalls.push_back({window, attribute, *static_cast<const BOOL*>(value), size});
    return S_OK;
}

// Writes the theme value (nullopt: removes it) and starts recording attribute calls.
void SetLightTheme(std::optional<DWORD> value) {
    if (value) {
        RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, kAppsUseLightThemeValue, REG_DWORD,
                        &*value, sizeof(DWORD));
    } else {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, kAppsUseLightThemeValue);
    }
    attributeCalls.clear();
    SetWindowAttributeFunctionForTesting(RecordAttribute);
}

// Created without WS_VISIBLE, so it stays hidden; the caller has to destroy it.
HWND PlainWindow() {
    return CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

TEST(DarkTitleBarOnlyWhenAppsUseLightThemeIsZero) {
    struct Case {
        DWORD lightTheme;
        BOOL expectedDarkMode;
    };
    // The 2 shows that any value but zero means light, not just 1.
    const Case cases[] = {{0, TRUE}, {1, FALSE}, {2, FALSE}};
    HWND window = PlainWindow();
    for (const Case& c : cases) {
        SetLightTheme(c.lightTheme);
        ApplySystemTheme(window);
        CHECK_EQ(attributeCalls.size(), size_t{1});
        // The check above only reports, so this keeps the indexing below off an empty list.
        if (attributeCalls.size() != 1) continue;
        CHECK(attributeCalls[0].window == window);
        CHECK_EQ(attributeCalls[0].attribute, DWORD{20});
        CHECK_EQ(attributeCalls[0].value, c.expectedDarkMode);
        CHECK_EQ(attributeCalls[0].size, DWORD{sizeof(BOOL)});
    }
    DestroyWindow(window);
}

TEST(UnreadableThemeValueLeavesTheTitleBarAlone) {
    HWND window = PlainWindow();
    SetLightTheme(std::nullopt);
    ApplySystemTheme(window);
    CHECK(attributeCalls.empty());

    // A value of another type is unreadable too.
    const wchar_t text[] = L"0";
    // The text takes two UTF-16 units, four bytes, exactly as many as a DWORD. Size alone
    // therefore cannot reveal it, and only a look at the type keeps the title bar unchanged.
    RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, kAppsUseLightThemeValue, REG_SZ, text,
                    sizeof(text));
    ApplySystemTheme(window);
    CHECK(attributeCalls.empty());
    DestroyWindow(window);
    // Removes the string value so that it does not stay in the registry for later tests.
    SetLightTheme(std::nullopt);
}

TEST(MainWindowFollowsTheThemeWhenTheColorizationChanges) {
    veltro::stub_engine::Reset();
    SetLightTheme(0);
    EngineWindow main(MakeEngineProject(L"data"));
    CHECK(main.Open(L"Lumora", {10, 10}, {1280, 720}));
    CHECK_EQ(attributeCalls.size(), size_t{1});
    // The emptiness test comes first because back() on an empty vector is undefined, and a failed
    // count above does not end the test.
    CHECK(!attributeCalls.empty() && attributeCalls.back().window == main.WindowHandle() &&
          attributeCalls.back().value == TRUE);

    SetLightTheme(1);
    // Changing the registry value alone does nothing; the window reads it again when the message
    // arrives.
    CHECK(attributeCalls.empty());
    // SendMessageW returns only after the window procedure has handled the message, so the call is
    // already recorded on the next line.
    SendMessageW(main.WindowHandle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
    CHECK_EQ(attributeCalls.size(), size_t{1});
    CHECK(!attributeCalls.empty() && attributeCalls.back().window == main.WindowHandle() &&
          attributeCalls.back().value == FALSE);
    SetLightTheme(std::nullopt);
}
