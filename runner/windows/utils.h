#pragma once

#include <string>
#include <vector>

namespace veltro::win {

// Allocates a console for the process and points standard output and error at it.
void AttachNewConsole();

// The process's command-line arguments without the program name, as UTF-8.
std::vector<std::string> CommandLineArgsUtf8();

// The same for a given command line (the program name first), so it can be checked directly.
std::vector<std::string> CommandLineArgsUtf8(const wchar_t* commandLine);

// `text` as UTF-8; empty for nullptr or text that is not valid UTF-16. Only the first 32767
// UTF-16 units are converted.
std::string WideToUtf8(const wchar_t* text);

}  // namespace veltro::win
