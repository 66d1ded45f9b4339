/*
 * Turns a block of code into a self-registering test, and a failed check into a printed report
 * with both values rendered by Describe. The check macros report and carry on, so a test has to
 * return or branch by itself when later lines depend on a checked condition.
 */
#pragma once

// A minimal test harness for the Windows program's tests (no test framework is available for
// the cross compiler). TEST(Name) { CHECK(...); CHECK_EQ(actual, expected); } and every test of
// the executable runs from the harness's main.

#include <sstream>
#include <string>
#include <vector>

namespace veltro::test {

using TestFunction = void (*)();

bool RegisterTest(const char* name, TestFunction function);
void ReportFailure(const char* file, int line, const std::string& message);

// Texts for failure messages; wide texts are shown as UTF-8.
std::string Describe(const std::wstring& value);
std::string Describe(const std::string& value);
std::string Describe(const char* value);
std::string Describe(bool value);
template <class T>
std::string Describe(const T& value) {
    std::ostringstream out;
    out << value;
    return out.str();
}
template <class T>
std::string Describe(const std::vector<T>& values) {
    std::string text = "[";
    // Elements go back through Describe, so strings stay quoted inside the list: a and b give
    // ["a", "b"].
    for (size_t i = 0; i < values.size(); ++i) text += (i ? ", " : "") + Describe(values[i]);
    return text + "]";
}

}  // namespace veltro::test

// The function is declared first so the constant's initializer can take its address; the braces
// written after the macro become its body. The name also serves as an identifier, so it must be
// unique within a source file.
#define TEST(name)                                        \
    static void name();                                   \
    [[maybe_unused]] static const bool name##Registered = \
        ::veltro::test::RegisterTest(#name, name);        \
    static void name()

#define CHECK(condition)                                                                 \
    do {                                                                                 \
        if (!(condition)) ::veltro::test::ReportFailure(__FILE__, __LINE__, #condition); \
    } while (false)

// Each operand is evaluated once and bound to a reference, so side effects do not repeat when the
// message is built. A braced list with commas needs its own parentheses, or the preprocessor
// splits it into more arguments.
#define CHECK_EQ(actual, expected)                                                 \
    do {                                                                           \
        const auto& actualValue = (actual);                                        \
        const auto& expectedValue = (expected);                                    \
        if (!(actualValue == expectedValue)) {                                     \
            ::veltro::test::ReportFailure(                                         \
                __FILE__, __LINE__,                                                \
                std::string(#actual) +                                             \
                    "\n    actual:   " + ::veltro::test::Describe(actualValue) +   \
                    "\n    expected: " + ::veltro::test::Describe(expectedValue)); \
        }                                                                          \
    } while (false)
