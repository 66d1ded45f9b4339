// Start at login's registry calls and its Run-value rules (the app's own sources, which hold no
// Qt) against the real registry of the test's wine prefix.

#include <windows.h>

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/desktop/run_value_registration.h"
#include "core/desktop/win32_startup_registry.h"
#include "run_value_cases.h"
#include "test_harness.h"

using veltro::Win32StartupRegistry;
using Bytes = veltro::StartupRegistry::Bytes;
namespace run_value = veltro::run_value;

namespace {

const std::wstring kName = L"Lumora";
const std::wstring kScratchKey = L"Software\\Veltro Tests\\Startup Registry";

// The quotes tell a present but empty text, shown as "", from an absent one.
std::wstring ShownText(const std::optional<std::wstring>& value) {
    return value ? L"\"" + *value + L"\"" : L"(missing)";
}

// Widening to int leaves room for -1 as the mark of a missing value, since real bytes are 0 to
// 255. An empty value that exists gives an empty list instead.
std::vector<int> ShownBytes(const std::optional<Bytes>& value) {
    if (!value) return {-1};
    return std::vector<int>(value->begin(), value->end());
}

// Only std::runtime_error and types derived from it count; any other exception passes through and
// is not taken for the expected failure.
template <class Call>
bool Throws(Call call) {
    try {
        call();
    } catch (const std::runtime_error&) {
        return true;
    }
    return false;
}

}  // namespace

// Takes every case through the same cycle: judge the prepared values, enable, then disable.
// Enabling has to reach one and the same final state whatever the case started from, and disabling
// has to remove both values.
TEST(RunValueCasesAgainstTheRegistry) {
    Win32StartupRegistry registry;
    for (const veltro::test::RunValueCase& c : veltro::test::runValueCases()) {
        // All cases share the same check lines, so the printed name is what tells which case a
        // failure belongs to.
        std::printf("  case: %s\n", c.name);
        // Clears both values first, so a case that leaves one out is really tested without it and
        // not with a leftover.
        run_value::disable(registry, kName);
        if (c.run) registry.writeString(run_value::kRunKey, kName, *c.run);
        if (c.approved) registry.writeBinary(run_value::kApprovedKey, kName, *c.approved);
        CHECK_EQ(run_value::isEnabled(registry, kName, veltro::test::kRegisteredProgram),
                 c.enabled);

        run_value::enable(registry, kName, veltro::test::kRegisteredProgram);
        CHECK_EQ(ShownText(registry.readString(run_value::kRunKey, kName)),
                 ShownText(L'"' + veltro::test::kRegisteredProgram + L"\" --start-minimized"));
        CHECK_EQ(ShownBytes(registry.readBinary(run_value::kApprovedKey, kName)),
                 ShownBytes(veltro::test::approvedBytes(0x02)));
        CHECK(run_value::isEnabled(registry, kName, veltro::test::kRegisteredProgram));

        run_value::disable(registry, kName);
        CHECK_EQ(ShownText(registry.readString(run_value::kRunKey, kName)),
                 ShownText(std::nullopt));
        CHECK_EQ(ShownBytes(registry.readBinary(run_value::kApprovedKey, kName)),
                 ShownBytes(std::nullopt));
        CHECK(!run_value::isEnabled(registry, kName, veltro::test::kRegisteredProgram));
    }
}

TEST(MissingKeysAndValuesReadAsNothingAndWritesCreateTheKey) {
    Win32StartupRegistry registry;
    // Starts without the key, so the reads below meet a missing key and the first write has to
    // create it.
    RegDeleteTreeW(HKEY_CURRENT_USER, kScratchKey.c_str());
    CHECK_EQ(ShownText(registry.readString(kScratchKey, L"text")), ShownText(std::nullopt));
    CHECK_EQ(ShownBytes(registry.readBinary(kScratchKey, L"bytes")), ShownBytes(std::nullopt));
    registry.deleteValue(kScratchKey, L"text");  // no key: nothing to delete, no failure

    const std::wstring text = L"\"C:\\Прог рамма\\v.exe\" --start-minimized";
    registry.writeString(kScratchKey, L"text", text);
    CHECK_EQ(ShownText(registry.readString(kScratchKey, L"text")), ShownText(text));
    // Empty text is a value in its own right and must read back as present, not as missing.
    registry.writeString(kScratchKey, L"text", L"");
    CHECK_EQ(ShownText(registry.readString(kScratchKey, L"text")), ShownText(std::wstring()));
    // A zero in front and bytes above 0x7F show that the data is neither cut at a null nor changed
    // by sign extension.
    const Bytes bytes{0x00, 0xFF, 0x7F, 0x80};
    registry.writeBinary(kScratchKey, L"bytes", bytes);
    CHECK_EQ(ShownBytes(registry.readBinary(kScratchKey, L"bytes")), ShownBytes(bytes));

    registry.deleteValue(kScratchKey, L"text");
    // The second call finds the key but no value, which must pass quietly just like the missing
    // key above.
    registry.deleteValue(kScratchKey, L"text");
    CHECK_EQ(ShownText(registry.readString(kScratchKey, L"text")), ShownText(std::nullopt));
    RegDeleteTreeW(HKEY_CURRENT_USER, kScratchKey.c_str());
}

TEST(AValueOfAnotherTypeIsAFailureNotAnAbsence) {
    Win32StartupRegistry registry;
    const DWORD number = 1;
    // Creates the key if needed and stores a DWORD, which neither the string read nor the binary
    // read may accept or report as missing.
    RegSetKeyValueW(HKEY_CURRENT_USER, kScratchKey.c_str(), L"number", REG_DWORD, &number,
                    sizeof number);
    CHECK(Throws([&] { registry.readString(kScratchKey, L"number"); }));
    CHECK(Throws([&] { registry.readBinary(kScratchKey, L"number"); }));
    RegDeleteTreeW(HKEY_CURRENT_USER, kScratchKey.c_str());
}
