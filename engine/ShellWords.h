// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace zembrot {

// sh's reserved words, by what they do to the word after them.
enum class ReservedWordKind : std::uint8_t {
    Opens,  // a command follows: if then else elif while until do ! {
    Closes, // an operator or a redirection follows: fi done } in
    Case,
    For,
    Esac,
    Do,
};

struct ReservedWord {
    std::string_view word;
    ReservedWordKind kind;
};

inline constexpr std::array<ReservedWord, 16> kShReservedWords = {{
    {"if", ReservedWordKind::Opens},
    {"then", ReservedWordKind::Opens},
    {"else", ReservedWordKind::Opens},
    {"elif", ReservedWordKind::Opens},
    {"while", ReservedWordKind::Opens},
    {"until", ReservedWordKind::Opens},
    {"!", ReservedWordKind::Opens},
    {"{", ReservedWordKind::Opens},
    {"do", ReservedWordKind::Do},
    {"fi", ReservedWordKind::Closes},
    {"done", ReservedWordKind::Closes},
    {"}", ReservedWordKind::Closes},
    {"in", ReservedWordKind::Closes},
    {"case", ReservedWordKind::Case},
    {"for", ReservedWordKind::For},
    {"esac", ReservedWordKind::Esac},
}};

// The words of cmd.exe that change how a line is read: the commands the lexer
// follows, call and if, which cmd.exe reads on in a way of their own, the
// "do" of a for, and setlocal's arguments that switch delayed expansion.
// Lower case; cmd ignores case.
inline constexpr std::array<std::string_view, 12> kCmdKeywords = {"rem",
                                                                  "echo",
                                                                  "call",
                                                                  "if",
                                                                  "set",
                                                                  "for",
                                                                  "do",
                                                                  "else",
                                                                  "setlocal",
                                                                  "endlocal",
                                                                  "enabledelayedexpansion",
                                                                  "disabledelayedexpansion"};

namespace words {

inline char Folded(char c, bool ignoreCase) {
    return ignoreCase && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether `piece` stands in `word` (at its start when `atStart`).
inline bool Within(std::string_view word, std::string_view piece, bool atStart, bool ignoreCase) {
    if (piece.size() > word.size())
        return false;
    const std::size_t last = atStart ? 0 : word.size() - piece.size();
    for (std::size_t at = 0; at <= last; ++at) {
        if (std::equal(piece.begin(), piece.end(), word.begin() + static_cast<std::ptrdiff_t>(at),
                       [&](char a, char b) { return Folded(a, ignoreCase) == b; }))
            return true;
    }
    return false;
}

} // namespace words

// Whether bytes around `piece` could make it a reserved word (sh) or one of
// cmd's keywords: it is part of one (at its start when `atStart`).
inline bool IsPartOfShReservedWord(std::string_view piece, bool atStart = false) {
    return std::any_of(kShReservedWords.begin(), kShReservedWords.end(),
                       [&](const ReservedWord& reserved) {
                           return words::Within(reserved.word, piece, atStart, false);
                       });
}
// Whether `word` starts with one of them and a byte that is no letter or
// digit: cmd.exe ends a command's name there ("call%", "echo.").
inline bool StartsWithCmdKeyword(std::string_view word) {
    return std::any_of(kCmdKeywords.begin(), kCmdKeywords.end(), [&](std::string_view keyword) {
        if (word.size() <= keyword.size() ||
            !words::Within(word.substr(0, keyword.size()), keyword, true, true))
            return false;
        const char next = word[keyword.size()];
        return !((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z') ||
                 (next >= '0' && next <= '9'));
    });
}

inline bool IsPartOfCmdKeyword(std::string_view piece, bool atStart = false) {
    return std::any_of(kCmdKeywords.begin(), kCmdKeywords.end(), [&](std::string_view keyword) {
        return words::Within(keyword, piece, atStart, true);
    });
}

} // namespace zembrot
