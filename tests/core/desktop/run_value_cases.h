#pragma once

// The registrations that start at login may find in the Run and StartupApproved values, and
// whether each counts as on. No Qt here: the Windows program's tests run the same cases against
// the real registry under wine, the Linux tests against a fake one.
#include <optional>
#include <string>
#include <vector>

namespace veltro::test {

inline const std::wstring kRegisteredProgram = L"C:\\Program Files\\Lumora\\veltro.exe";

struct RunValueCase {
    const char* name;
    std::optional<std::wstring> run;                     // the Run value; none: missing
    std::optional<std::vector<unsigned char>> approved;  // the StartupApproved value
    bool enabled;
};

inline std::vector<unsigned char> approvedBytes(unsigned char first, size_t size = 12) {
    std::vector<unsigned char> bytes(size, 0);
    if (size > 0) bytes[0] = first;
    return bytes;
}

inline std::vector<RunValueCase> runValueCases() {
    const std::wstring quoted = L'"' + kRegisteredProgram + L"\" --start-minimized";
    const std::wstring unquoted = kRegisteredProgram + L" --start-minimized";
    return {
        {"nothing registered", std::nullopt, std::nullopt, false},
        {"only approved", std::nullopt, approvedBytes(0x02), false},
        {"quoted, no approval value", quoted, std::nullopt, true},
        {"quoted and approved", quoted, approvedBytes(0x02), true},
        {"unquoted form of earlier installations", unquoted, approvedBytes(0x02), true},
        {"switched off by the system", quoted, approvedBytes(0x03), false},
        {"unquoted, switched off", unquoted, approvedBytes(0x01), false},
        {"approval value shorter than 2 bytes", quoted, approvedBytes(0x03, 1), true},
        {"empty approval value", quoted, std::vector<unsigned char>{}, true},
        {"another path (program moved)", L"\"C:\\Old\\veltro.exe\" --start-minimized", std::nullopt,
         false},
        {"without the flag", L'"' + kRegisteredProgram + L'"', std::nullopt, false},
        {"two blanks before the flag", L'"' + kRegisteredProgram + L"\"  --start-minimized",
         std::nullopt, false},
        {"empty Run value", L"", std::nullopt, false},
    };
}

}  // namespace veltro::test
