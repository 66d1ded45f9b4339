#pragma once

#include <windows.h>

namespace veltro::win {

// Gives the window's title bar the user's light or dark theme ("AppsUseLightTheme"). Leaves it
// as the system draws it when the value cannot be read.
void ApplySystemTheme(HWND window);

// The window attribute call ApplySystemTheme makes; replaceable so that tests can observe it.
using SetWindowAttributeFunction = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);

// Installs `function` (nullptr: the system's DwmSetWindowAttribute) and returns the previous one.
SetWindowAttributeFunction SetWindowAttributeFunctionForTesting(
    SetWindowAttributeFunction function);

inline constexpr wchar_t kPersonalizeKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
inline constexpr wchar_t kAppsUseLightThemeValue[] = L"AppsUseLightTheme";
// DWMWA_USE_IMMERSIVE_DARK_MODE; older SDK headers do not declare it.
inline constexpr DWORD kUseImmersiveDarkModeAttribute = 20;

}  // namespace veltro::win
