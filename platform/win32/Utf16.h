// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zembrot::win32 {

// Names are UTF-8 inside the program and UTF-16 at every Win32 call. Both
// directions are strict: a byte sequence that is not UTF-8, or a UTF-16 unit
// with no pair, gives nothing instead of a replacement character, since a
// changed name would name another file.
std::optional<std::wstring> Widen(std::string_view utf8);
std::optional<std::string> Narrow(std::wstring_view utf16);

// The text in a code page (the console's, for a batch that cmd reads), with no
// best-fit letters: nothing when a character has no exact form there, since
// "é" written as "e" names another file. Checked by a round trip, since a code
// page may also map two characters onto one byte.
std::optional<std::string> ToCodePage(std::wstring_view utf16, unsigned codePage);
// The bytes in a code page as UTF-16; nothing when they are not valid there.
std::optional<std::wstring> FromCodePage(std::string_view bytes, unsigned codePage);

} // namespace zembrot::win32
