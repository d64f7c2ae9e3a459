// SPDX-License-Identifier: MIT
#pragma once

// A test runner of our own for the tests that need no Qt, so that a build
// without Qt (the one for Windows, run under Wine here) runs them too. A test
// is a function:
//
//     PLAIN_TEST(ReplacedFileKeepsNothingOld) {
//         for (const Case& row : kCases) {
//             const plain::Row current(row.name); // named in every failure below
//             CHECK_EQUAL(Replace(row.input), row.expected);
//         }
//     }
//
// A failed check prints where it failed, the row and both values, and the test
// goes on; an exception ends the test as a failure. The program runs every
// test, or those named on its command line, and exits with 1 when one failed.

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace plain {

using TestFunction = void (*)();

// Registers a test at start-up; PLAIN_TEST makes one.
struct Registration final {
    Registration(const char* name, TestFunction function);
};

// The row of a table that the checks made while it lives belong to.
class Row final {
public:
    explicit Row(std::string name);
    ~Row();
    Row(const Row&) = delete;
    Row& operator=(const Row&) = delete;

private:
    std::string m_outer;
};

// Records a failed check of the running test.
void Fail(const char* file, int line, const std::string& what);

// A value as a failure shows it: texts quoted, with every byte that is not
// printable ASCII as \xNN (wide texts: \uNNNN).
std::string Quoted(std::string_view text);
std::string Quoted(std::wstring_view text);

template <class T> std::string Describe(const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        return value ? "true" : "false";
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return Quoted(std::string_view(value));
    } else if constexpr (std::is_convertible_v<const T&, std::wstring_view>) {
        return Quoted(std::wstring_view(value));
    } else if constexpr (std::is_enum_v<T>) {
        return "enum " + std::to_string(static_cast<long long>(value));
    } else if constexpr (std::is_arithmetic_v<T>) {
        std::ostringstream out;
        out << +value;
        return out.str();
    } else {
        return "(a value)";
    }
}

template <class T> std::string Describe(const std::optional<T>& value) {
    return value ? Describe(*value) : std::string("nothing");
}

template <class T> std::string Describe(const std::vector<T>& values) {
    std::string text = "[";
    for (const T& value : values)
        text += (text.size() > 1 ? ", " : "") + Describe(value);
    return text + "]";
}

template <class A, class E>
void CheckEqual(const A& actual, const E& expected, const char* actualText,
                const char* expectedText, const char* file, int line) {
    if (actual == expected)
        return;
    Fail(file, line,
         std::string(actualText) + " == " + expectedText + "\n    actual:   " + Describe(actual) +
             "\n    expected: " + Describe(expected));
}

} // namespace plain

#define PLAIN_TEST(name)                                                                           \
    static void name();                                                                            \
    static const ::plain::Registration name##Registration(#name, &name);                           \
    static void name()

#define CHECK(condition)                                                                           \
    do {                                                                                           \
        if (!(condition))                                                                          \
            ::plain::Fail(__FILE__, __LINE__, "CHECK(" #condition ")");                            \
    } while (false)

#define CHECK_EQUAL(actual, expected)                                                              \
    ::plain::CheckEqual((actual), (expected), #actual, #expected, __FILE__, __LINE__)
