/*
 * Tracks the shell's quoting over the script's own text one character at a time and tests values
 * against the state reached. The caller alternates the two in script order: feed() up to an
 * insertion point, then check() for the value there, which leaves the state as it is. The context
 * selects the set of characters that check() searches for, and the two text functions put its
 * result into words. The escape and word-start flags carry what the next character needs to know
 * about the one before.
 */
#include "engine/ShellQuoting.h"

#include <array>

namespace zembrot {
namespace {

// The characters that, in each place, split a value into several words,
// change it, or end the command.
constexpr std::string_view kShUnquoted = " \t\n|&;<>()$`\\\"'*?[#~";
// Blanks, line breaks and wildcards are plain data between double quotes; these four characters
// keep a meaning there.
constexpr std::string_view kShDoubleQuoted = "$`\\\"";
// Even a backslash is plain data here, so the closing quote is the one character that matters.
constexpr std::string_view kShSingleQuoted = "'";
// Outside quotes a line break ends the command, and so does a line break in
// a comment: what follows it runs.
constexpr std::string_view kShComment = "\n";
// cmd.exe ends a command at every line break, in quotes or not.
constexpr std::string_view kCmdUnquoted = " \t\r\n&|<>^()%!,;=";
// Quotes hide cmd's operators and blanks, but a percent sign still expands inside them.
constexpr std::string_view kCmdDoubleQuoted = "\r\n\"%";

// The characters after which a new word may begin, and so a "#" may open a comment: in "a;#b" it
// does.
bool IsShWordBreak(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == ';' || c == '&' || c == '|' || c == '(' ||
           c == ')' || c == '<' || c == '>';
}

} // namespace

// feedCmd() sets no context but Unquoted and DoubleQuoted, so for DOS everything other than
// DoubleQuoted can share the unquoted set.
std::string_view TroubleCharacters(PathStyle style, QuoteContext context) {
    if (style == PathStyle::Dos)
        return context == QuoteContext::DoubleQuoted ? kCmdDoubleQuoted : kCmdUnquoted;
    switch (context) {
    case QuoteContext::Unquoted:
        return kShUnquoted;
    case QuoteContext::SingleQuoted:
        return kShSingleQuoted;
    case QuoteContext::DoubleQuoted:
        return kShDoubleQuoted;
    case QuoteContext::Comment:
        break;
    }
    return kShComment;
}

// The state lasts between calls, so the script may be split at any byte, even between an escape
// and the character it escapes.
void ShellQuoting::feed(std::string_view scriptText) {
    for (const char c : scriptText) {
        if (m_style == PathStyle::Dos)
            feedCmd(c);
        else
            feedSh(c);
    }
}

// The first switch deals with comments and quotes and returns; what follows it handles unquoted
// text only.
void ShellQuoting::feedSh(char c) {
    switch (m_context) {
    case QuoteContext::Comment:
        if (c == '\n') {
            m_context = QuoteContext::Unquoted;
            m_wordStart = true;
        }
        return;
    case QuoteContext::SingleQuoted:
        // Nothing escapes inside single quotes; only the next one ends them.
        if (c == '\'')
            m_context = QuoteContext::Unquoted;
        // Also holds for the closing quote, since a quoted part continues its word: the "#" in
        // 'a'#b opens no comment.
        m_wordStart = false;
        return;
    case QuoteContext::DoubleQuoted:
        if (m_escaped)
            m_escaped = false;
        else if (c == '\\')
            m_escaped = true;
        else if (c == '"')
            m_context = QuoteContext::Unquoted;
        m_wordStart = false;
        return;
    case QuoteContext::Unquoted:
        break;
    }
    if (m_escaped) {
        m_escaped = false;
        m_wordStart = false;
        return;
    }
    switch (c) {
    case '\\':
        m_escaped = true;
        m_wordStart = false;
        return;
    case '\'':
        m_context = QuoteContext::SingleQuoted;
        m_wordStart = false;
        return;
    case '"':
        m_context = QuoteContext::DoubleQuoted;
        m_wordStart = false;
        return;
    case '#':
        // Only a "#" that starts a word starts a comment: "a#b" is one word.
        if (m_wordStart) {
            m_context = QuoteContext::Comment;
            return;
        }
        break;
    default:
        break;
    }
    m_wordStart = IsShWordBreak(c);
}

// Quotes come before the escape test because a "^" inside them is plain text. They also end at a
// line break, so an unclosed one does not reach the next line.
void ShellQuoting::feedCmd(char c) {
    if (m_context == QuoteContext::DoubleQuoted) {
        if (c == '"' || c == '\n')
            m_context = QuoteContext::Unquoted;
        return;
    }
    // The escaped character is skipped whatever it is, so ^" opens no quotes.
    if (m_escaped) {
        m_escaped = false;
        return;
    }
    if (c == '^')
        m_escaped = true;
    else if (c == '"')
        m_context = QuoteContext::DoubleQuoted;
}

// Reports the first such character only. For sh, "a b" outside quotes gives the blank at index 1;
// inside double quotes it gives nothing. An empty value finds no match in any context.
std::optional<QuotingProblem> ShellQuoting::check(std::string_view value) const {
    const std::size_t at = value.find_first_of(TroubleCharacters(m_style, m_context));
    if (at == std::string_view::npos)
        return std::nullopt;
    return QuotingProblem{m_context, value[at]};
}

std::string_view QuoteContextText(QuoteContext context) {
    switch (context) {
    case QuoteContext::Unquoted:
        return "unquoted";
    case QuoteContext::SingleQuoted:
        return "in single quotes";
    case QuoteContext::DoubleQuoted:
        return "in double quotes";
    case QuoteContext::Comment:
        break;
    }
    return "in a comment";
}

std::string CharacterText(char character) {
    struct Name {
        char character;
        std::string_view text;
    };
    static constexpr std::array<Name, 26> kNames = {{
        {' ', "a blank"},
        {'\t', "a tab"},
        {'\n', "a line break"},
        {'\r', "a carriage return"},
        {'|', "a vertical bar"},
        {'&', "an ampersand"},
        {';', "a semicolon"},
        {'<', "a less-than sign"},
        {'>', "a greater-than sign"},
        {'(', "an opening parenthesis"},
        {')', "a closing parenthesis"},
        {'$', "a dollar sign"},
        {'`', "a backquote"},
        {'\\', "a backslash"},
        {'"', "a double quote"},
        {'\'', "a single quote"},
        {'*', "an asterisk"},
        {'?', "a question mark"},
        {'[', "an opening bracket"},
        {'#', "a hash sign"},
        {'~', "a tilde"},
        {'^', "a caret"},
        {'%', "a percent sign"},
        {'!', "an exclamation mark"},
        {',', "a comma"},
        {'=', "an equals sign"},
    }};
    for (const Name& name : kNames) {
        if (name.character == character)
            return std::string(name.text);
    }
    // The table names every character in the trouble sets above, so a problem from check() does
    // not get this far; any other character is shown in quotes.
    return std::string("a \"") + character + '"';
}

} // namespace zembrot
