// SPDX-License-Identifier: MIT
#include "core/NamePattern.h"

#include <cstddef>

namespace zembrot {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

char Folded(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

// The length of the character at i: a whole UTF-8 sequence (shortest form,
// no surrogate), else the one byte.
std::size_t CharacterLength(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    unsigned char low = 0x80; // the allowed range of the second byte
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    }
    if (length == 1 || i + length > text.size())
        return 1;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
            return 1;
    }
    return length;
}

// Whether the glob matches the whole name. On a mismatch the last "*" takes
// one more character and the rest is tried again from there: no step is
// taken twice for one "*", so a glob costs at most its length times the
// name's.
bool GlobMatches(std::string_view glob, std::string_view name) {
    std::size_t g = 0;
    std::size_t n = 0;
    std::size_t starGlob = std::string_view::npos; // the glob after the last "*"
    std::size_t starName = 0;                      // where that "*"'s run ends
    while (n < name.size()) {
        if (g < glob.size() && glob[g] == '*') {
            starGlob = ++g;
            starName = n;
        } else if (g < glob.size() && glob[g] == '?') {
            ++g;
            n += CharacterLength(name, n);
        } else if (g < glob.size() && glob[g] == Folded(name[n])) {
            ++g;
            ++n;
        } else if (starGlob != std::string_view::npos) {
            starName += CharacterLength(name, starName);
            g = starGlob;
            n = starName;
        } else {
            return false;
        }
    }
    while (g < glob.size() && glob[g] == '*')
        ++g;
    return g == glob.size();
}

} // namespace

NamePattern::NamePattern(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsBlank(text[i]))
            ++i;
        std::string glob;
        while (i < text.size() && !IsBlank(text[i]))
            glob += Folded(text[i++]);
        if (!glob.empty())
            m_globs.push_back(std::move(glob));
    }
}

bool NamePattern::matches(std::string_view name) const {
    if (m_globs.empty())
        return true;
    const std::size_t slash = name.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
    for (const std::string& glob : m_globs) {
        if (GlobMatches(glob, last))
            return true;
    }
    return false;
}

} // namespace zembrot
