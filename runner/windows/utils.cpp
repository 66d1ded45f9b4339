/*
 * Gives the process a console for its output and turns its command line into UTF-8 arguments. The
 * overload without parameters fetches the command line, the other splits it and sends each
 * argument after the program name through WideToUtf8. An argument that cannot be converted stays
 * in the list as an empty string, so the others keep their positions.
 */
#include "utils.h"

#include <windows.h>
// These need windows.h first.
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <iostream>

#include "embedder.h"

namespace veltro::win {

namespace {
constexpr size_t kMaxArgumentUnits = 32767;

bool IsHighSurrogate(wchar_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(wchar_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}
}  // namespace

void AttachNewConsole() {
    // Fails if the process already has a console, for example; the streams are then left as they
    // are.
    if (AllocConsole() == 0) return;
    FILE* unused = nullptr;
    if (freopen_s(&unused, "CONOUT$", "w", stdout) != 0) {
        _dup2(_fileno(stdout), 1);
    }
    if (freopen_s(&unused, "CONOUT$", "w", stderr) != 0) {
        _dup2(_fileno(stdout), 2);
    }
    std::ios::sync_with_stdio();
    embedder::EmbedderResyncOutputStreams();
}

std::vector<std::string> CommandLineArgsUtf8() {
    return CommandLineArgsUtf8(GetCommandLineW());
}

std::vector<std::string> CommandLineArgsUtf8(const wchar_t* commandLine) {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(commandLine, &count);
    if (arguments == nullptr) return {};
    std::vector<std::string> utf8Arguments;
    // The program name comes first and is not the application's business.
    for (int i = 1; i < count; ++i) utf8Arguments.push_back(WideToUtf8(arguments[i]));
    // The pointers and texts share one block, freed only after every argument has been copied.
    LocalFree(arguments);
    return utf8Arguments;
}

std::string WideToUtf8(const wchar_t* text) {
    if (text == nullptr) return {};
    // Looking one unit past the limit tells a text of exactly 32767 units from a longer one, and
    // makes text[length] readable in the pair check below.
    size_t length = wcsnlen(text, kMaxArgumentUnits + 1);
    if (length > kMaxArgumentUnits) {
        length = kMaxArgumentUnits;
        // Never cut a surrogate pair in two: the half left over would fail the whole argument.
        if (IsHighSurrogate(text[length - 1]) && IsLowSurrogate(text[length])) --length;
    }
    if (length == 0) return {};
    const int units = static_cast<int>(length);
    // The strict flag makes an unpaired surrogate return 0 instead of a replacement character.
    const int bytes = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, units, nullptr, 0,
                                          nullptr, nullptr);
    if (bytes <= 0) return {};
    std::string utf8(static_cast<size_t>(bytes), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, units, utf8.data(), bytes, nullptr,
                            nullptr) != bytes) {
        return {};
    }
    return utf8;
}

}  // namespace veltro::win
