// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zembrot {

// Windows-1252, the code page of scripts that are not UTF-8. Every byte
// decodes to a character: the five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the control characters of the same
// number, so any file read this way is written back byte for byte.

// The character of one byte, as a Unicode code point.
char32_t Windows1252Character(unsigned char byte);
// The byte of a character; nothing when the code page has none for it.
std::optional<unsigned char> Windows1252Byte(char32_t character);

// The bytes as UTF-8.
std::string Windows1252ToUtf8(std::string_view bytes);
// The UTF-8 text in Windows-1252; nothing when it is not UTF-8 or holds a
// character the code page has no byte for.
std::optional<std::string> Utf8ToWindows1252(std::string_view utf8);

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool IsUtf8(std::string_view bytes);

} // namespace zembrot
