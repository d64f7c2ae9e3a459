// SPDX-License-Identifier: MIT
// Feeds arbitrary scripts and values to the shell lexer and the escaper. The
// first byte picks the shell (its lowest bit: sh or cmd); the rest, split at
// NUL bytes, is a script in which each byte 0x01 is an insertion point, and
// the values inserted there in turn. Whatever the input: no crash and no
// hang; the size counted beforehand is the size written; the quick test of
// whether a value changes, and the screen over its bytes, agree with what is
// written and what the check says; what the check says with
// escaping on it also says with escaping off; and, up to the first value the
// check warns about, the expansion with the escaped values fed as script text
// lexes to the same contexts as with the values fed as opaque values, so the
// escaping never changes how the script around a value is read.
#include "engine/NameEscaper.h"
#include "engine/ShellLexer.h"
#include "fuzz/FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace zembrot;

namespace {

using zembrot::fuzz::Check;

std::vector<std::string_view> Split(std::string_view bytes, char at) {
    std::vector<std::string_view> parts;
    for (std::size_t from = 0;;) {
        const std::size_t end = bytes.find(at, from);
        parts.push_back(bytes.substr(from, end - from));
        if (end == std::string_view::npos)
            return parts;
        from = end + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const PathStyle style = (data[0] & 1) != 0 ? PathStyle::Dos : PathStyle::Posix;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::vector<std::string_view> values = Split(input, '\0');
    const std::vector<std::string_view> script = Split(values.front(), '\x01');
    values.erase(values.begin());
    if (values.empty())
        values = {"a b", "it's", "$(x)", "a\nb", "done", "EOF", "%x%", "\\"};

    // The values as opaque values: the context of each point.
    ShellLexer opaque(style);
    std::vector<SlotContext> contexts;
    std::vector<std::string> escaped;
    std::size_t firstWarned = script.size();
    for (std::size_t piece = 0; piece < script.size(); ++piece) {
        opaque.feedScript(script[piece]);
        if (piece + 1 == script.size())
            break;
        const std::string_view value = values[piece % values.size()];
        contexts.push_back(opaque.slot());
        const NameEscaper escaper(contexts.back());

        std::string written(escaper.escapedSize(value), '\0');
        char* end = escaper.writeEscaped(value, written.data());
        Check(end == written.data() + written.size(), "the size counted is the size written");
        if (!escaper.mayChange(value))
            Check(written == value, "a value that cannot change is written as it is");
        if (escaper.bytesDecideChange())
            Check(escaper.mayChange(value) == (written != value), "the quick test is exact");
        NameScreen screen;
        screen.add(escaper);
        const std::optional<EscapeProblem> on = escaper.problem(value, true);
        Check(screen.mayChange(value) || written == value,
              "the screen lets only unchanged values by");
        Check(screen.mayHaveProblem(value, true) || !on, "the screen misses no problem");
        Check(screen.mayHaveProblem(value, false) || !escaper.problem(value, false),
              "the screen misses no problem raw");
        Check(!on || escaper.problem(value, false), "a problem escaped is one raw too");
        if (value.empty())
            Check(written.empty() && !escaper.problem(value, false), "an empty value stays empty");
        if (on && firstWarned == script.size())
            firstWarned = piece;
        escaped.push_back(std::move(written));
        if (!value.empty())
            opaque.feedValue();
    }

    // The escaped values as script text: the same contexts up to the first
    // value the check warns about.
    ShellLexer text(style);
    for (std::size_t piece = 0; piece < script.size(); ++piece) {
        text.feedScript(script[piece]);
        if (piece + 1 == script.size() || piece > firstWarned)
            break;
        if (!values[piece % values.size()].empty())
            Check(text.slot() == contexts[piece], "escaped values lex as opaque ones");
        text.feedScript(escaped[piece]);
    }
    // The same is open at the end, on whatever line: a line break in a value
    // is none of the script's.
    if (firstWarned == script.size()) {
        std::optional<OpenConstruct> open = text.openAtEnd();
        std::optional<OpenConstruct> expected = opaque.openAtEnd();
        if (open && expected)
            open->line = expected->line;
        Check(open == expected, "the same is open at the end");
    }
    return 0;
}
