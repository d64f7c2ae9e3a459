// SPDX-License-Identifier: MIT
// The script's bytes as a run reads them, which the window and the command
// line share: its line breaks, where it ends, and its encoding.
#include "core/ScriptBytes.h"
#include "core/Windows1252.h"
#include "tests/plain/PlainTest.h"

#include <string>

using zembrot::ScriptEncoding;

namespace {

// Both tests of file bytes use this type. The second one compares the encoding only and leaves the
// script empty.
struct FileCase {
    const char* name;
    std::string file;
    std::string script;
    ScriptEncoding encoding;
    bool byteOrderMark = false; // the file was said to start with one
};

const ScriptEncoding kUtf8 = ScriptEncoding::Utf8;
const ScriptEncoding kCp1252 = ScriptEncoding::Windows1252;

} // namespace

PLAIN_TEST(LineBreaksBecomeCrLfAndAZeroByteEndsTheText) {
    // Texts with a zero byte are given with their length, as a bare literal would stop at the
    // zero: "echo a", CR LF, the zero and "echo b" make 6 + 2 + 1 + 6 = 15. Some literals are
    // split because a hex escape takes in each hex digit that follows, so the "b" after \xA8 would
    // become part of the number.
    const FileCase cases[] = {
        {"CR LF stays", "a\r\nb\r\n", "a\r\nb\r\n", kUtf8},
        {"lone LF and lone CR", "a\nb\rc", "a\r\nb\r\nc", kUtf8},
        {"CR CR LF is two breaks", "a\r\r\nb", "a\r\n\r\nb", kUtf8},
        {"LF CR is two breaks", "a\n\rb", "a\r\n\r\nb", kUtf8},
        {"line and paragraph separators of UTF-8",
         "a\xE2\x80\xA8"
         "b\xE2\x80\xA9",
         "a\r\nb\r\n", kUtf8},
        {"the same bytes in Windows-1252 are characters", "\xE9\xE2\x80\xA8", "\xE9\xE2\x80\xA8",
         kCp1252},
        {"a zero byte ends the text", std::string("echo a\r\n\0echo b", 15), "echo a\r\n", kUtf8},
        {"bytes after the zero do not decide the encoding", std::string("\xC3\xA9\0\xFF", 4),
         "\xC3\xA9", kUtf8},
        {"a byte-order mark at the start is no part of the script",
         "\xEF\xBB\xBF"
         "echo",
         "echo", kUtf8, true},
        {"one further on is the text's own",
         "echo \xEF\xBB\xBF"
         "a",
         "echo \xEF\xBB\xBF"
         "a",
         kUtf8},
        {"a mark before bytes that are not UTF-8",
         "\xEF\xBB\xBF"
         "caf\xE9",
         "caf\xE9", kCp1252, true},
        {"empty", "", "", kUtf8},
    };
    for (const FileCase& row : cases) {
        const plain::Row current(row.name);
        // One call gives the three results, and they depend on each other: the bytes E2 80 A8 are
        // a line break only where the text is UTF-8. Behind a lone E9 the text is Windows-1252,
        // and the same bytes stay three characters.
        const zembrot::ScriptBytes script = zembrot::ScriptFromFileBytes(row.file);
        CHECK_EQUAL(script.bytes, row.script);
        CHECK_EQUAL(script.encoding, row.encoding);
        CHECK_EQUAL(script.byteOrderMark, row.byteOrderMark);
    }
}

PLAIN_TEST(WhatIsNotUtf8IsWindows1252) {
    // The valid row holds the edges of the ranges: U+007F, U+0080, U+0800, U+D7FF just below the
    // surrogates, U+10000 and U+10FFFF. The others step just outside: C0 AF is "/" in two bytes,
    // and F4 90 80 80 would be U+110000.
    const FileCase cases[] = {
        {"every kind of UTF-8 sequence",
         "\x7F\xC2\x80\xE0\xA0\x80\xED\x9F\xBF\xF0\x90\x80\x80"
         "\xF4\x8F\xBF\xBF",
         "", kUtf8},
        {"an overlong form", "\xC0\xAF", "", kCp1252},
        {"an overlong three-byte form", "\xE0\x9F\xBF", "", kCp1252},
        {"an encoded surrogate", "\xED\xA0\x80", "", kCp1252},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "", kCp1252},
        {"cut short at the end", "caf\xC3", "", kCp1252},
        {"a lone continuation byte", "\x80", "", kCp1252},
    };
    for (const FileCase& row : cases) {
        const plain::Row current(row.name);
        CHECK_EQUAL(zembrot::ScriptFromFileBytes(row.file).encoding, row.encoding);
        // The two functions must agree here, since no row has a zero byte that would end the
        // script before the end of the file.
        CHECK_EQUAL(zembrot::IsUtf8(row.file), row.encoding == kUtf8);
    }
}

PLAIN_TEST(Windows1252AsUtf8AndBack) {
    struct Case {
        const char* name;
        std::string windows1252;
        std::string utf8;
    };
    // Each row is checked in both directions, so a pair must be the exact counterpart of the
    // other.
    const Case cases[] = {
        {"ASCII", "echo $1", "echo $1"},
        {"Latin-1 letters", "caf\xE9 \xFF", "caf\xC3\xA9 \xC3\xBF"},
        {"the euro sign and quotes of 0x80-0x9F", "\x80\x93\x9F",
         "\xE2\x82\xAC\xE2\x80\x9C\xC5\xB8"},
        {"an undefined byte is the control character of its number", "\x81\x9D",
         "\xC2\x81\xC2\x9D"},
    };
    for (const Case& row : cases) {
        const plain::Row current(row.name);
        CHECK_EQUAL(zembrot::Windows1252ToUtf8(row.windows1252), row.utf8);
        CHECK_EQUAL(zembrot::Utf8ToWindows1252(row.utf8), std::optional(row.windows1252));
        // A script marked as Windows-1252 must convert just as the bare function does.
        const zembrot::ScriptBytes script{row.windows1252, kCp1252};
        CHECK_EQUAL(zembrot::ScriptAsUtf8(script), row.utf8);
    }
    // Characters the code page has no byte for, and bytes that are no UTF-8.
    for (const char* utf8 : {"\xE2\x98\x83", "\xC4\x80", "\xF0\x9F\x98\x80", "\xE9"}) {
        // These cases have no name of their own, so the quoted bytes stand in for one.
        const plain::Row current(plain::Quoted(utf8));
        // One character that does not fit refuses the whole text, with no substitute put in.
        // U+0100 (C4 80) lies just above Latin-1, where cutting the number down to a byte would
        // give zero.
        CHECK_EQUAL(zembrot::Utf8ToWindows1252(utf8), std::optional<std::string>());
    }
}

PLAIN_TEST(EveryByteOfWindows1252RoundTrips) {
    std::string all;
    // The counter is an int because a char cannot reach 256, and the loop would not end. The zero
    // byte and the undefined bytes are among those tried.
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    CHECK_EQUAL(zembrot::Utf8ToWindows1252(zembrot::Windows1252ToUtf8(all)), std::optional(all));
}
