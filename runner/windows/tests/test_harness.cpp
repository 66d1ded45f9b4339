/*
 * Collects tests during static initialization and runs them one after another from main. A failed
 * check adds to a shared counter and prints at once, but does not leave the test; main zeroes the
 * counter before each test, then turns it into a PASS or FAIL line and finally into the exit code.
 */
#include "test_harness.h"

#include <windows.h>

#include <cstdio>

namespace veltro::test {

namespace {
struct RegisteredTest {
    const char* name;
    TestFunction function;
};

// A function-local static is built on first use, so registrations made by other source files'
// static initializers find a live vector whatever order those files are initialized in.
std::vector<RegisteredTest>& Tests() {
    static std::vector<RegisteredTest> tests;
    return tests;
}

int failuresInCurrentTest = 0;
}  // namespace

bool RegisterTest(const char* name, TestFunction function) {
    Tests().push_back({name, function});
    return true;
}

void ReportFailure(const char* file, int line, const std::string& message) {
    ++failuresInCurrentTest;
    std::printf("  FAILED %s:%d: %s\n", file, line, message.c_str());
}

std::string Describe(const std::wstring& value) {
    if (value.empty()) return "L\"\"";
    // The first call only measures; the explicit length keeps a terminator out of the count.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, value.data(), static_cast<int>(value.size()),
                                          nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, value.data(), static_cast<int>(value.size()), utf8.data(),
                        bytes, nullptr, nullptr);
    return "L\"" + utf8 + "\"";
}

std::string Describe(const std::string& value) {
    return "\"" + value + "\"";
}
std::string Describe(const char* value) {
    return Describe(std::string(value));
}
std::string Describe(bool value) {
    return value ? "true" : "false";
}

}  // namespace veltro::test

int main() {
    using namespace veltro::test;
    int failedTests = 0;
    for (const RegisteredTest& test : Tests()) {
        failuresInCurrentTest = 0;
        test.function();
        std::printf("%s %s\n", failuresInCurrentTest ? "FAIL" : "PASS", test.name);
        if (failuresInCurrentTest) ++failedTests;
    }
    std::printf("%zu tests, %d failed\n", Tests().size(), failedTests);
    std::fflush(stdout);
    return failedTests == 0 ? 0 : 1;
}
