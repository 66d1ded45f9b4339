/*
 * Reads the user's theme choice from the registry and passes it on to the system's window
 * attribute call. That call goes through a function pointer shared by the whole program, which a
 * test can swap and later restore with the returned value.
 */
#include "system_theme.h"

#include <dwmapi.h>

namespace veltro::win {

namespace {
SetWindowAttributeFunction setWindowAttribute = DwmSetWindowAttribute;
}

SetWindowAttributeFunction SetWindowAttributeFunctionForTesting(
    SetWindowAttributeFunction function) {
    SetWindowAttributeFunction previous = setWindowAttribute;
    setWindowAttribute = function ? function : DwmSetWindowAttribute;
    return previous;
}

void ApplySystemTheme(HWND window) {
    DWORD lightTheme = 0;
    DWORD size = sizeof(lightTheme);
    const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, kAppsUseLightThemeValue,
                                        RRF_RT_REG_DWORD, nullptr, &lightTheme, &size);
    if (status != ERROR_SUCCESS) return;
    // The stored value says light while the attribute asks for dark, so 0 becomes TRUE.
    const BOOL darkMode = lightTheme == 0 ? TRUE : FALSE;
    setWindowAttribute(window, kUseImmersiveDarkModeAttribute, &darkMode, sizeof(darkMode));
}

}  // namespace veltro::win
