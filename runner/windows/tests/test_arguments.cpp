// Command-line arguments reach the application as UTF-8, without the program name.

#include <windows.h>

#include <string>
#include <vector>

#include "test_harness.h"
#include "utils.h"

using veltro::win::CommandLineArgsUtf8;
using veltro::win::WideToUtf8;
using Arguments = std::vector<std::string>;

// Null and empty input both give an empty string. The Cyrillic letters take two bytes each;
// U+1F600 is a surrogate pair in UTF-16 and becomes one four-byte sequence.
TEST(WideToUtf8ConvertsValidText) {
    CHECK_EQ(WideToUtf8(nullptr), std::string());
    CHECK_EQ(WideToUtf8(L""), std::string());
    CHECK_EQ(WideToUtf8(L"--start-minimized"), std::string("--start-minimized"));
    CHECK_EQ(WideToUtf8(L"Привет"),
             std::string("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"));
    CHECK_EQ(WideToUtf8(L"\U0001F600"), std::string("\xF0\x9F\x98\x80"));
}

TEST(WideToUtf8GivesEmptyTextForInvalidUtf16) {
    // One unpaired surrogate discards the whole text, not just the bad unit. The z is no hex
    // digit, so the escape ends at D800.
    CHECK_EQ(WideToUtf8(L"a\xD800z"), std::string());
    CHECK_EQ(WideToUtf8(L"a\xDC00"), std::string());
    CHECK_EQ(WideToUtf8(L"\xD83D"), std::string());
}

TEST(WideToUtf8CutsLongTextAtTheLimit) {
    const std::wstring longText(40000, L'a');
    CHECK_EQ(WideToUtf8(longText.c_str()), std::string(32767, 'a'));
    const std::wstring exact(32767, L'b');
    CHECK_EQ(WideToUtf8(exact.c_str()), std::string(32767, 'b'));

    // A cut through a surrogate pair drops the whole pair rather than the whole text.
    std::wstring pairAtTheLimit(32766, L'c');
    // The high half is unit 32767 and the low half unit 32768, so the cut falls between them.
    pairAtTheLimit += L"\U0001F600tail";
    CHECK_EQ(WideToUtf8(pairAtTheLimit.c_str()), std::string(32766, 'c'));
    std::wstring pairBeforeTheLimit(32765, L'd');
    pairBeforeTheLimit += L"\U0001F600tail";
    // The pair fills units 32766 and 32767 and survives. The result has 32765 + 4 = 32769 bytes:
    // the limit counts UTF-16 units, not bytes.
    CHECK_EQ(WideToUtf8(pairBeforeTheLimit.c_str()), std::string(32765, 'd') + "\xF0\x9F\x98\x80");
}

TEST(CommandLineArgsSkipTheProgramNameAndKeepTheOrder) {
    // The quotes keep the path and its space together as one program name, and nothing follows it.
    CHECK_EQ(CommandLineArgsUtf8(L"\"C:\\Program Files\\Veltro\\veltro.exe\""), Arguments{});
    CHECK_EQ(CommandLineArgsUtf8(L"\"C:\\Program Files\\Veltro\\veltro.exe\" --start-minimized"),
             Arguments{"--start-minimized"});
    CHECK_EQ(CommandLineArgsUtf8(L"veltro.exe --a \"Привет мир\" --b"),
             (Arguments{"--a",
                        "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 "
                        "\xD0\xBC\xD0\xB8\xD1\x80",
                        "--b"}));
}

TEST(InvalidArgumentBecomesEmptyTextInItsPlace) {
    // The bad argument keeps its slot, so those after it do not shift.
    CHECK_EQ(CommandLineArgsUtf8(L"veltro.exe --a x\xD800y --b"), (Arguments{"--a", "", "--b"}));
}
