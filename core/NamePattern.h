// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zembrot {

// Which files a folder adds, such as "*.png *.jpg": globs separated by blanks
// (spaces or tabs), any of which may match the last part of a name (what
// follows its last "/"). In a glob, "*" stands for any run of characters,
// even none, and "?" for one character: a UTF-8 sequence, or one byte where
// the name is not UTF-8. ASCII letters match whatever their case; every other
// byte, and each byte of a character beyond ASCII, only itself ("[" too: there
// are no character classes). A text with no glob matches every name.
class NamePattern final {
public:
    explicit NamePattern(std::string_view text = {});

    bool matchesEverything() const { return m_globs.empty(); }
    // Whether the last part of the name matches one of the globs.
    bool matches(std::string_view name) const;

private:
    std::vector<std::string> m_globs; // ASCII letters in lower case
};

} // namespace zembrot
