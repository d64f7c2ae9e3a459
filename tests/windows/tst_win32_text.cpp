// SPDX-License-Identifier: MIT
// Names between the program's UTF-8 and Windows' UTF-16, the code page of a
// batch, and the paths the file calls are given.
#include "platform/BatchCodePage.h"
#include "platform/win32/LongPath.h"
#include "platform/win32/Utf16.h"
#include "tests/plain/PlainTest.h"

#include <windows.h>

#include <string>

using zembrot::win32::FileCallPath;
using zembrot::win32::FullPath;
using zembrot::win32::Narrow;
using zembrot::win32::ToCodePage;
using zembrot::win32::Widen;

// Each row goes from UTF-8 to UTF-16 and, where that succeeds, back again, so a conversion that
// loses or replaces something fails in one direction or the other.
PLAIN_TEST(Utf8AndUtf16AreExactBothWays) {
    struct Case {
        const char* name;
        std::string utf8;
        // nullopt means Widen must refuse the bytes; an empty string is a valid result and must
        // not be confused with it.
        std::optional<std::wstring> utf16;
    };
    // U+1F600 takes four bytes in UTF-8 and the surrogate pair D83D DE00 in UTF-16. ED A0 80 would
    // decode by its bits to U+D800, half of such a pair, which UTF-8 does not allow; a lone E9
    // starts a sequence that never ends.
    const Case cases[] = {
        {"ASCII", "C:\\W\\a b.txt", L"C:\\W\\a b.txt"},
        {"letters beyond ASCII", "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC", L"caf\u00E9 \u65E5\u672C"},
        {"beyond the Basic Multilingual Plane", "\xF0\x9F\x98\x80", L"\U0001F600"},
        {"empty", "", L""},
        {"a byte that is no UTF-8 names no file", "caf\xE9", std::nullopt},
        {"an encoded surrogate names no file", "\xED\xA0\x80", std::nullopt},
    };
    for (const Case& row : cases) {
        const plain::Row current(row.name);
        CHECK_EQUAL(Widen(row.utf8), row.utf16);
        // A refused row has no wide text to convert back, and its empty optional must not be
        // dereferenced.
        if (row.utf16)
            CHECK_EQUAL(Narrow(*row.utf16), std::optional(row.utf8));
    }
    CHECK_EQUAL(Narrow(std::wstring(1, static_cast<wchar_t>(0xD800))),
                std::optional<std::string>());
}

PLAIN_TEST(CodePageWithoutBestFit) {
    struct Case {
        const char* name;
        std::wstring text;
        unsigned codePage;
        std::optional<std::string> bytes;
    };
    // The same letter is byte 82 in 437 and 850 but E9 in 1252, so ignoring the page would fail a
    // row. Windows' best fit could turn U+0101 into a plain "a" and so name a different file;
    // nullopt is expected instead. In 932 each of the two characters takes two bytes.
    const Case cases[] = {
        {"e acute in the OEM page of the US", L"caf\u00E9", 437, "caf\x82"},
        {"e acute in Western European DOS", L"caf\u00E9", 850, "caf\x82"},
        {"e acute in Windows-1252", L"caf\u00E9", 1252, "caf\xE9"},
        {"a letter the page lacks is refused, not written as its look-alike", L"\u0101", 437,
         std::nullopt},
        {"Japanese in 437 is refused", L"\u65E5\u672C", 437, std::nullopt},
        {"Japanese in Shift JIS", L"\u65E5\u672C", 932, "\x93\xFA\x96\x7B"},
        {"UTF-8 holds everything", L"\u65E5", CP_UTF8, "\xE6\x97\xA5"},
    };
    for (const Case& row : cases) {
        const plain::Row current(row.name);
        CHECK_EQUAL(ToCodePage(row.text, row.codePage), row.bytes);
    }
}

// FileCallPath returns a Windows error code, 0 for success, and hands the path back through its
// second argument.
PLAIN_TEST(FileCallsGetFullExtendedPaths) {
    struct Case {
        const char* name;
        std::string path;
        int error;
        std::wstring wide; // for error 0
    };
    const Case cases[] = {
        {"a full path", "C:\\W\\a.txt", 0, L"\\\\?\\C:\\W\\a.txt"},
        {"forward slashes and dots resolved", "C:/W/x/../a.txt", 0, L"\\\\?\\C:\\W\\a.txt"},
        {"a share", "\\\\server\\share\\a.txt", 0, L"\\\\?\\UNC\\server\\share\\a.txt"},
        {"a reserved name is its device", "C:\\W\\NUL.txt", 0, L"\\\\.\\NUL"},
        {"CON is a device too", "C:\\W\\con", 0, L"\\\\.\\con"},
        {"a colon after the drive would name a stream", "C:\\W\\a:b.bat", ERROR_INVALID_NAME, L""},
        {"a wildcard", "C:\\W\\a*.bat", ERROR_INVALID_NAME, L""},
        {"a question mark", "C:\\W\\a?.bat", ERROR_INVALID_NAME, L""},
        {"angle brackets", "C:\\W\\<a>.bat", ERROR_INVALID_NAME, L""},
        {"a pipe", "C:\\W\\a|b.bat", ERROR_INVALID_NAME, L""},
        {"a double quote", "C:\\W\\a\"b.bat", ERROR_INVALID_NAME, L""},
        {"a control character", "C:\\W\\a\tb.bat", ERROR_INVALID_NAME, L""},
        {"not UTF-8", "C:\\W\\caf\xE9.bat", ERROR_INVALID_NAME, L""},
        {"empty", "", ERROR_INVALID_NAME, L""},
    };
    for (const Case& row : cases) {
        const plain::Row current(row.name);
        std::wstring wide;
        CHECK_EQUAL(FileCallPath(row.path, wide), row.error);
        // For a refused path only the error code is checked; what is left in wide is not specified
        // here.
        if (row.error == 0)
            CHECK_EQUAL(wide, row.wide);
    }
}

PLAIN_TEST(LongPathsKeepEveryPart) {
    // Past MAX_PATH the prefix is what lets Windows take the path at all.
    const std::string part(120, 'x');
    // 3 + 3 * 120 + 2 + 6 = 371 characters, beyond the 260 of MAX_PATH, while each part stays
    // below the usual limit of 255 for one name.
    const std::string path = "C:\\" + part + "\\" + part + "\\" + part + "\\a.txt";
    std::wstring wide;
    CHECK_EQUAL(FileCallPath(path, wide), 0);
    CHECK_EQUAL(wide, L"\\\\?\\" + *Widen(path));
    // FullPath resolves the trailing dot but adds no prefix.
    CHECK_EQUAL(FullPath(L"C:\\W\\."), std::wstring(L"C:\\W"));
}

PLAIN_TEST(TheBatchIsInTheConsolesCodePage) {
    // The tests run under LC_ALL=C.UTF-8, which gives Wine's programs the OEM
    // code page 437 of the United States.
    CHECK_EQUAL(zembrot::BatchCodePage(), 437u);
    struct Case {
        const char* name;
        std::string utf8;
        std::optional<std::string> batch;
    };
    // These bytes hold only for page 437, which the check above establishes. The result is nullopt
    // both for a character the page lacks and for input that is not UTF-8.
    const Case cases[] = {
        {"ASCII as it is", "copy \"$1\" D:\\", "copy \"$1\" D:\\"},
        {"e acute", "caf\xC3\xA9", "caf\x82"},
        {"box drawing, which 437 has", "\xE2\x94\x80", "\xC4"},
        {"Japanese, which 437 lacks", "\xE6\x97\xA5", std::nullopt},
        {"the euro sign, which 437 lacks", "\xE2\x82\xAC", std::nullopt},
        {"not UTF-8", "caf\xE9", std::nullopt},
    };
    for (const Case& row : cases) {
        const plain::Row current(row.name);
        CHECK_EQUAL(zembrot::InBatchCodePage(row.utf8), row.batch);
    }
}
