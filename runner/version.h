#pragma once

// The program's version block. The application reads its version and build number from here
// (through QCoreApplication::applicationVersion, "1.1.9+19").
namespace veltro::runner {
inline constexpr const char* kCompanyName = "ru.veltro";
inline constexpr const char* kProductName = "Lumora";
inline constexpr const char* kVersion = "1.1.9+19";
inline constexpr const char* kWindowTitle = "Lumora";
}  // namespace veltro::runner
