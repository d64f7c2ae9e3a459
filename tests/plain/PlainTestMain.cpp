// SPDX-License-Identifier: MIT
#include "tests/plain/PlainTest.h"
#include "tests/plain/TestFolder.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace plain {

namespace {

struct Test {
    const char* name;
    TestFunction function;
};

// Made on first use: registrations run before main, in any order.
std::vector<Test>& Tests() {
    static std::vector<Test> tests;
    return tests;
}

// The names of the rows now alive, joined by " / "; empty outside any row.
std::string g_row;
// Counts failed checks, not tests; main compares it before and after each test.
int g_failures = 0;

} // namespace

Registration::Registration(const char* name, TestFunction function) {
    Tests().push_back({name, function});
}

Row::Row(std::string name)
    : m_outer(std::move(g_row)) {
    // A row "b" made inside "a" reads "a / b". The outer text is kept in m_outer for the
    // destructor to put back, so rows must end in the reverse order of their making, as scoped
    // ones do.
    g_row = m_outer.empty() ? std::move(name) : m_outer + " / " + name;
}

Row::~Row() {
    g_row = std::move(m_outer);
}

void Fail(const char* file, int line, const std::string& what) {
    ++g_failures;
    std::printf("  %s:%d: %s%s%s\n", file, line, g_row.empty() ? "" : "[", g_row.c_str(),
                g_row.empty() ? "" : "] ");
    std::printf("    %s\n", what.c_str());
}

std::string Quoted(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) {
        // A plain char may be signed: without the cast 0xE9 could turn negative and print as
        // \xFFFFFFE9.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\') {
            quoted += c;
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            quoted += escape;
        }
    }
    return quoted + '"';
}

std::string Quoted(std::wstring_view text) {
    std::string quoted = "L\"";
    for (const wchar_t c : text) {
        if (c >= 0x20 && c < 0x7F && c != L'"' && c != L'\\') {
            quoted += static_cast<char>(c);
        } else {
            char escape[12];
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
            quoted += escape;
        }
    }
    return quoted + '"';
}

unsigned long TestFolder::ProcessNumber() {
#if defined(_WIN32)
    return GetCurrentProcessId();
#else
    return static_cast<unsigned long>(::getpid());
#endif
}

} // namespace plain

int main(int argc, char* argv[]) {
    std::vector<std::string> wanted(argv + 1, argv + argc);
    int failedTests = 0;
    int run = 0;
    for (const plain::Test& test : plain::Tests()) {
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), test.name) == wanted.end())
            continue;
        ++run;
        const int before = plain::g_failures;
        std::printf("%s\n", test.name);
        // Flushed before the call, so that a test that crashes the program has already been named.
        std::fflush(stdout);
        try {
            test.function();
        } catch (const std::exception& error) {
            plain::Fail(test.name, 0, std::string("exception: ") + error.what());
        } catch (...) {
            plain::Fail(test.name, 0, "an exception that is no std::exception");
        }
        plain::g_row.clear();
        // A test counts once, however many of its checks failed.
        if (plain::g_failures != before)
            ++failedTests;
        std::printf("%s %s\n", plain::g_failures == before ? "PASS" : "FAIL", test.name);
        std::fflush(stdout);
    }
    // A run that matched nothing must not pass for a success, as it would with 0 failed tests.
    if (run == 0) {
        std::printf("No test of that name\n");
        return 1;
    }
    std::printf("%d of %d tests failed\n", failedTests, run);
    return failedTests == 0 ? 0 : 1;
}
