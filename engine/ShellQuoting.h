#pragma once

#include "core/PathStyle.h"

#include <optional>
#include <string>
#include <string_view>

namespace zembrot {

// Where the shell that runs the batch stands at a point of the script: outside
// quotes, inside '...' or "...", or in a comment. POSIX style is /bin/sh;
// DOS style is cmd.exe, which knows only double quotes.
enum class QuoteContext { Unquoted, SingleQuoted, DoubleQuoted, Comment };

// A value that would not reach its command as one unchanged word: the first
// character of it that the shell would act on where it stands.
struct QuotingProblem {
    QuoteContext context;
    char character;
};

// Follows the shell's quoting over the script's own characters, from the start
// of the script to its end; a quote opened on one line may close on a later
// one. Values put in between are not fed: they are what is checked.
class ShellQuoting final {
public:
    explicit ShellQuoting(PathStyle style)
        : m_style(style) {}

    // Moves on over characters of the script itself.
    void feed(std::string_view scriptText);

    QuoteContext context() const { return m_context; }

    // The problem a value inserted here would have, or nothing when the shell
    // gets it as one unchanged word. An empty value has none.
    std::optional<QuotingProblem> check(std::string_view value) const;

private:
    void feedSh(char c);
    void feedCmd(char c);

    PathStyle m_style;
    QuoteContext m_context = QuoteContext::Unquoted;
    bool m_escaped = false;  // the last character was an escape (\ in sh, ^ in cmd)
    bool m_wordStart = true; // a "#" here would start a comment (sh)
};

// The characters of a value that the shell acts on where it stands.
std::string_view TroubleCharacters(PathStyle style, QuoteContext context);

// How a problem reads in the preview: "unquoted", "in double quotes" ...
std::string_view QuoteContextText(QuoteContext context);
// The character as a word: "a blank", "a newline", "a single quote" ...
std::string CharacterText(char character);

} // namespace zembrot
