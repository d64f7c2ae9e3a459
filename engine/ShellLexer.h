// SPDX-License-Identifier: MIT
#pragma once

#include "core/PathStyle.h"
#include "engine/ShellContext.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace zembrot {

namespace detail {
class DialectLexer;
}

// Follows the quoting of the shell that runs the batch (/bin/sh for POSIX
// names, cmd.exe for DOS ones) over an expansion given piece by piece, and
// tells for each point where a value inserted there lands. The script's own
// bytes are fed as they are; a value is opaque: escaped for its point, it
// changes nothing but that it is a non-empty part of the word it touches (so
// "$1#x" opens no comment, and "$1" followed by a blank ends a first word). An
// empty value has no slot and is not fed.
//
// Linear in the bytes fed (backquotes nested k deep cost k steps a byte, and
// need 2^k bytes of script); no recursion, so no script can exhaust the stack.
class ShellLexer final {
public:
    explicit ShellLexer(PathStyle style);
    ~ShellLexer();
    ShellLexer(const ShellLexer&) = delete;
    ShellLexer& operator=(const ShellLexer&) = delete;

    // Moves on over bytes of the script itself (the version text counts as such).
    void feedScript(std::string_view bytes);
    // Moves on over a non-empty value inserted here.
    void feedValue();
    // Where a value inserted now lands.
    SlotContext slot() const;
    // The innermost construct still open once everything is fed, if any.
    std::optional<OpenConstruct> openAtEnd() const;
    // The words of the commands fed so far (see ScriptWord), and the one the
    // point stands in, if any: after feedValue(), the word the value is part of.
    std::vector<ScriptWord> words() const;
    std::optional<std::size_t> word() const;

private:
    std::unique_ptr<detail::DialectLexer> m_lexer;
};

} // namespace zembrot
