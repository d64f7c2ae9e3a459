// SPDX-License-Identifier: MIT
#include "core/Windows1252.h"

#include "core/FileFields.h"

#include <array>

namespace zembrot {

namespace {

// The characters of bytes 0x80 to 0x9F; every other byte is the character of
// the same number (Latin-1).
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 0x98
};

// Handles code points up to 0xFFFF, in at most three bytes. That is enough here, as the largest
// value passed in comes from kHighControls. For instance 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The code point of the well-formed sequence at the start of text, of length bytes.
char32_t CodePoint(std::string_view text, std::size_t length) {
    const auto lead = static_cast<unsigned char>(text[0]);
    if (length == 1)
        return lead;
    // The shift leaves just the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
    // 0x07 for four. For E2 82 AC, c goes from 0x2 to 0x82 to 0x20AC.
    char32_t c = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i)
        c = (c << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    return c;
}

} // namespace

char32_t Windows1252Character(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : byte;
}

std::optional<unsigned char> Windows1252Byte(char32_t character) {
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF))
        return static_cast<unsigned char>(character);
    // The index in the table gives the byte: 0x201C stands at 19, so its byte is 0x93. A control
    // character such as 0x80, whose place another character has taken, is not found and has no
    // byte.
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == character)
            return static_cast<unsigned char>(0x80 + i);
    }
    return std::nullopt;
}

std::string Windows1252ToUtf8(std::string_view bytes) {
    std::string utf8;
    // A lower bound only, since a byte can grow to as many as three.
    utf8.reserve(bytes.size());
    for (const char b : bytes)
        AppendUtf8(utf8, Windows1252Character(static_cast<unsigned char>(b)));
    return utf8;
}

std::optional<std::string> Utf8ToWindows1252(std::string_view utf8) {
    std::string bytes;
    bytes.reserve(utf8.size());
    while (!utf8.empty()) {
        const std::size_t length = Utf8CharLength(utf8);
        // A single byte from 0x80 up is never a UTF-8 character. This must be tested before
        // CodePoint, which would return a lone 0xE9 as the character 0xE9 and let it through as
        // valid text.
        if (length == 1 && static_cast<unsigned char>(utf8[0]) >= 0x80)
            return std::nullopt;
        const std::optional<unsigned char> byte = Windows1252Byte(CodePoint(utf8, length));
        if (!byte)
            return std::nullopt;
        bytes += static_cast<char>(*byte);
        utf8.remove_prefix(length);
    }
    return bytes;
}

// Walks the text as Utf8ToWindows1252 does, without decoding it. Empty input counts as UTF-8.
bool IsUtf8(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t length = Utf8CharLength(bytes);
        if (length == 1 && static_cast<unsigned char>(bytes[0]) >= 0x80)
            return false;
        bytes.remove_prefix(length);
    }
    return true;
}

} // namespace zembrot
