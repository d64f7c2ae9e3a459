/*
 * Expands a script for one file and finds tokens in a work buffer. The expansion runs
 * ReplaceAllInto once per token, each pass working on the text the one before produced, and hands
 * the buffer only the finished text and caret. The search is a separate path: SearchEditText
 * passes the buffer's text and selection to SearchTextBuffer and selects what it finds, so
 * repeated calls move forward through the text. It ignores ASCII letter case, while the passes
 * compare bytes exactly.
 */
#include "engine/ScriptExpansion.h"
#include "engine/TokenPasses.h"

#include <array>
#include <cstring>

namespace zembrot {

namespace {

constexpr unsigned char AsciiUpper(unsigned char c) {
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

bool HasLetters(std::string_view token) {
    for (const char c : token) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            return true;
    }
    return false;
}

} // namespace

std::optional<std::size_t> SearchTextBuffer(const char* text, long n, long selStart, long selLength,
                                            std::string_view token) {
    if (n <= 0)
        return std::nullopt;
    const long start = selStart + selLength;
    const long last = n - static_cast<long>(token.size());
    // The token no longer fits behind the selection: with n = 10, a start of 7 and a token of 4
    // bytes, the last possible match is at 6.
    if (last < start || start < 0 || start > n)
        return std::nullopt;

    const std::string_view haystack(text + start, static_cast<std::size_t>(n - start));
    if (!HasLetters(token)) {
        // Without letters the case-blind comparison is a plain byte comparison.
        const std::size_t at = haystack.find(token);
        if (at == std::string_view::npos)
            return std::nullopt;
        return static_cast<std::size_t>(start) + at;
    }

    std::array<unsigned char, 256> map{};
    for (std::size_t c = 0; c < map.size(); ++c)
        map[c] = AsciiUpper(static_cast<unsigned char>(c));
    // Stopping at last keeps text[p + i] inside the text.
    for (long p = start; p <= last; ++p) {
        std::size_t i = 0;
        while (i < token.size() &&
               map[static_cast<unsigned char>(text[p + static_cast<long>(i)])] ==
                   map[static_cast<unsigned char>(token[i])])
            ++i;
        if (i == token.size())
            return static_cast<std::size_t>(p);
    }
    return std::nullopt;
}

bool SearchEditText(WorkBuffer& buffer, std::string_view token) {
    if (token.empty() || buffer.textLength() == 0)
        return false;
    // The search reads the buffer's own bytes; nothing changes them meanwhile.
    const std::optional<std::size_t> match =
        SearchTextBuffer(buffer.text().data(), static_cast<long>(buffer.textLength()),
                         static_cast<long>(buffer.selectionStart()),
                         static_cast<long>(buffer.selectionLength()), token);
    if (!match)
        return false;
    buffer.setSelectionStart(*match);
    buffer.setSelectionLength(token.size());
    return true;
}

// Returns the offset in out just behind the last inserted value, or nothing without a match:
// "a$1b$1" with token "$1" and value "xy" gives "axybxy" and 6. out is cleared first, so text must
// not view it, and token must not be empty or the loop would not advance.
std::optional<std::size_t> ReplaceAllInto(std::string_view text, std::string_view token,
                                          std::string_view value, std::string& out) {
    out.clear();
    std::optional<std::size_t> caret;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(token, from)) != std::string_view::npos;
         from = at + token.size()) {
        out.append(text.substr(from, at - from));
        out.append(value);
        caret = out.size();
    }
    out.append(text.substr(from));
    return caret;
}

void ExpandScriptForFile(WorkBuffer& buffer, std::string_view script, const FileFields& fields) {
    // The order must match kPassTokens. A later pass also searches the values inserted before it:
    // a "$4" in the full name is itself replaced by the file name.
    const std::array<std::string_view, kPassCount> values = {fields.fullName,  fields.drive,
                                                             fields.path,      fields.fileName,
                                                             fields.extension, kVersionText};

    // Each pass is one sweep: the search always continues behind the inserted
    // value, which is the same as replacing every occurrence of the token in
    // the text the pass started with, left to right.
    std::string current(script);
    std::string next;
    std::optional<std::size_t> caret;
    for (std::size_t pass = 0; pass < kPassCount; ++pass) {
        caret = ReplaceAllInto(current, kPassTokens[pass], values[pass], next);
        current.swap(next);
    }
    buffer.setText(current);
    // Where the last replacement of the last pass left the caret.
    buffer.setSelectionStart(caret.value_or(0));
}

} // namespace zembrot
