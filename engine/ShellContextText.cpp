// SPDX-License-Identifier: MIT
#include "engine/ShellContextText.h"

#include "engine/ShellWords.h"

#include <algorithm>
#include <array>

namespace zembrot {
namespace {

// Searches the whole stack, not just its innermost entry, so a construct counts however many
// others stand between it and the point.
bool Encloses(const SlotContext& where, ContextKind kind) {
    return std::find(where.stack.begin(), where.stack.end(), kind) != where.stack.end();
}

// Gives the opening phrase of ContextText from the landing, refined by parameterPart for the two
// landings that can be the word of a "${…}". The kinds that only enclose, such as CmdBlock, are no
// landings and share the default.
std::string LandingText(const SlotContext& where) {
    const bool inHereDocument = Encloses(where, ContextKind::HereDocument);
    switch (where.landing) {
    case ContextKind::Unquoted:
        if (where.parameterPart == ContextKind::ParameterPattern)
            return "unquoted in the pattern of a \"${\u2026}\"";
        if (where.parameterPart == ContextKind::ParameterWord)
            return "unquoted in a \"${\u2026}\"";
        return "unquoted";
    case ContextKind::DoubleQuoted: {
        // A "${…}" word inside a here-document also lands as DoubleQuoted, so the landing alone
        // cannot tell it from one in real double quotes; the stack decides. With parameterPart
        // ParameterWord and HereDocument on the stack the result is: in a "${…}" in a
        // here-document.
        const std::string around = inHereDocument ? " in a here-document" : " in double quotes";
        if (where.parameterPart == ContextKind::ParameterPattern)
            return "in the pattern of a \"${\u2026}\"" + around;
        if (where.parameterPart == ContextKind::ParameterWord)
            return "in a \"${\u2026}\"" + around;
        return "in double quotes";
    }
    case ContextKind::SingleQuoted:
        return "in single quotes";
    case ContextKind::ParameterName:
        return "in the name of a \"${\u2026}\"";
    case ContextKind::Arithmetic:
        return "in a \"$((\u2026))\"";
    case ContextKind::HereDocument:
        return "in a here-document";
    case ContextKind::QuotedHereDocument:
        return "in a quoted here-document";
    case ContextKind::HereDocumentDelimiter:
        return "in the delimiter of a here-document";
    case ContextKind::Comment:
    case ContextKind::CmdComment:
        return "in a comment";
    case ContextKind::CmdUnquoted:
        return "unquoted";
    case ContextKind::CmdQuoted:
        return "in double quotes";
    case ContextKind::CmdSetName:
        return "in the name of a set";
    case ContextKind::CmdSetValue:
        return "in the value of a set";
    case ContextKind::CmdEchoText:
        return "in the text of an echo";
    case ContextKind::CmdForHeader:
        return "in a for loop's header";
    default:
        return "in the script";
    }
}

// Adds quotes and escapes nothing, unlike QuotedValue. ProblemText uses this one for the token and
// QuotedValue for the value.
std::string Quoted(std::string_view text) {
    return '"' + std::string(text) + '"';
}

} // namespace

// Builds the phrase from the inside out: the landing, then at most one enclosing substitution,
// then the loop. A DoubleQuoted landing with backquotes at 1 gives "in double quotes inside
// backquotes".
std::string ContextText(const SlotContext& where) {
    std::string text = LandingText(where);
    // Backquotes take precedence when a "$(" encloses the point as well, so the phrase names one
    // of them, not both. Their number has its own field and does not depend on the stack, whose
    // outer entries may have been dropped.
    if (where.backquotes > 0)
        text += " inside backquotes";
    else if (Encloses(where, ContextKind::CommandSubstitution))
        text += " inside \"$(\u2026)\"";
    // This is added to the phrase above rather than chosen instead of it, so a point can be both
    // inside a substitution and in a loop's body.
    if (!where.loopVariables.empty())
        text += " in a for loop's body";
    return text;
}

// Joins a place and a reason, each picked by its own switch over the kind. For AfterDollar with
// token $1 and value HOME the line reads: "$1" right after the script's own "$", "HOME" would be
// read with that "$".
std::string ProblemText(std::string_view token, std::string_view value,
                        const EscapeProblem& problem, const SlotContext& where) {
    std::string text = Quoted(token) + ' ';
    // These kinds come from the script's bytes next to the value or from its position in the
    // command, so naming the quoting would not explain them. The other kinds name the landing and
    // what surrounds it.
    switch (problem.kind) {
    case ProblemKind::AfterDollar:
        text += "right after the script's own \"$\"";
        break;
    case ProblemKind::ContinuedLine:
    case ProblemKind::EscapeInBackquotes:
        text += "right after the script's own backslash";
        break;
    case ProblemKind::ReservedWord:
    case ProblemKind::CmdCommandWord:
        text += "at a command's first word";
        break;
    default:
        text += ContextText(where);
        break;
    }
    // The value goes through QuotedValue so that a line break in it cannot split the message.
    text += ", " + QuotedValue(value) + ' ';
    switch (problem.kind) {
    // These kinds, and CmdSetName below, need problem.character to be set: left at its default of
    // 0 it would be named "the byte 0x00".
    case ProblemKind::ActsOn:
    case ProblemKind::LineBreak:
    case ProblemKind::CmdDoubleQuote:
        return text + "holds " + CharacterName(problem.character);
    case ProblemKind::ReservedWord: {
        // Compares the entire value, case included. The value "done" is a reserved word by itself,
        // while "one" after the script's own "d" only completes one and gets the longer wording.
        const bool whole =
            std::any_of(kShReservedWords.begin(), kShReservedWords.end(),
                        [&](const ReservedWord& reserved) { return reserved.word == value; });
        return text + (whole ? "is a reserved word"
                             : "could make a reserved word with the script's bytes around it");
    }
    case ProblemKind::CmdCommandWord:
        return text + "would change how the line is read";
    case ProblemKind::EndsHereDocument:
        // The delimiter comes from the slot, not from the problem, so where must be the context
        // the problem was found in.
        return text + "could make the line " + QuotedValue(where.delimiter) +
               " that ends the here-document";
    case ProblemKind::TabStripped:
        return text + "starts a line with a tab, which \"<<-\" removes";
    case ProblemKind::NotANumber:
        return text + "is no number";
    case ProblemKind::ParameterName:
        return text + "would be part of the parameter's name";
    case ProblemKind::Delimiter:
        return text + "would be part of the delimiter";
    case ProblemKind::AfterDollar:
        return text + "would be read with that \"$\"";
    case ProblemKind::ContinuedLine:
        return text + "starts with a line break, which that backslash removes";
    case ProblemKind::EscapeInBackquotes:
        return text + "cannot be kept apart from it inside backquotes";
    case ProblemKind::TooDeep:
        return text + "is inside more backquotes than can be escaped";
    case ProblemKind::CmdFinalBackslash:
        return text + "ends in a backslash, which would escape the quote of the name after it";
    case ProblemKind::CmdAfterQuote:
        return text + "starts with a byte that cannot stand right after the script's closing "
                      "quote";
    case ProblemKind::CmdBeforeQuote:
        return text + "ends with a byte that cannot stand right before the quote after it";
    case ProblemKind::ForVariable:
        return text + "holds a percent sign that meets the loop's variable";
    case ProblemKind::CmdSetName:
        return text + "holds " + CharacterName(problem.character) +
               ", which would change the variable's name";
    case ProblemKind::CmdForHeader:
        return text + "would be part of the loop's options or variable";
    }
    // Each ProblemKind returns above. The switch has no default, so a compiler can warn when a new
    // kind is added without a text; such a kind would end here with the place and value but no
    // reason.
    return text;
}

std::string OpenConstructText(const OpenConstruct& open) {
    const std::string line = " opened on line " + std::to_string(open.line);
    switch (open.kind) {
    case ContextKind::DoubleQuoted:
    case ContextKind::CmdQuoted:
        return "a double quote" + line + " is never closed";
    case ContextKind::SingleQuoted:
        return "a single quote" + line + " is never closed";
    case ContextKind::CommandSubstitution:
        return "a \"$(\"" + line + " is never closed";
    case ContextKind::Backquoted:
        return "a backquote" + line + " is never closed";
    case ContextKind::Arithmetic:
        return "a \"$((\"" + line + " is never closed";
    case ContextKind::HereDocument:
    case ContextKind::QuotedHereDocument:
        return "the here-document " + QuotedValue(open.delimiter) + line +
               (open.bodyStarted ? " never ends" : " has no body");
    case ContextKind::CmdBlock:
        return "a \"(\"" + line + " is never closed";
    // Takes the three parameter kinds, ParameterName, ParameterWord and ParameterPattern, which
    // all begin with the same "${". A new kind of open construct needs a case of its own, or it is
    // reported as one of these.
    default:
        return "a \"${\"" + line + " is never closed";
    }
}

// Tries the table first, then the hexadecimal form, then the character itself in quotes. The order
// matters: tab, line break and carriage return are below 0x20 and would otherwise be shown as
// numbers.
std::string CharacterName(char character) {
    struct Name {
        char character;
        std::string_view text;
    };
    // The size must match the number of entries. A larger one would leave zeroed entries at the
    // end, and the byte 0 would then match one and get an empty name.
    static constexpr std::array<Name, 31> kNames = {{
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
        {'{', "an opening brace"},
        {'}', "a closing brace"},
        {'$', "a dollar sign"},
        {'`', "a backquote"},
        {'\\', "a backslash"},
        {'"', "a double quote"},
        {'\'', "a single quote"},
        {'*', "an asterisk"},
        {'?', "a question mark"},
        {'[', "an opening bracket"},
        {']', "a closing bracket"},
        {'#', "a hash sign"},
        {'~', "a tilde"},
        {'^', "a caret"},
        {'%', "a percent sign"},
        {'!', "an exclamation mark"},
        {',', "a comma"},
        {'=', "an equals sign"},
        {'-', "a hyphen"},
        {'.', "a dot"},
    }};
    for (const Name& name : kNames) {
        if (name.character == character)
            return std::string(name.text);
    }
    // char may be signed, so a byte such as 0xE9 could be negative; as unsigned it compares
    // correctly below and its halves are valid indexes into kHex.
    const auto byte = static_cast<unsigned char>(character);
    // Bytes from 0x7f up are written as numbers because a single byte of a multi-byte UTF-8
    // character is not valid text by itself. For 0xE9 the halves are 14 and 9, which gives "the
    // byte 0xE9".
    if (byte < 0x20 || byte >= 0x7f) {
        static constexpr std::string_view kHex = "0123456789ABCDEF";
        return std::string("the byte 0x") + kHex[byte >> 4] + kHex[byte & 15];
    }
    return std::string("a \"") + character + '"';
}

// Quotes and backslashes in the value are copied as they are, so the result is meant for reading,
// not for parsing back.
std::string QuotedValue(std::string_view value) {
    static constexpr std::string_view kHex = "0123456789abcdef";
    std::string quoted = "\"";
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\n':
            quoted += "\\n";
            break;
        case '\r':
            quoted += "\\r";
            break;
        case '\t':
            quoted += "\\t";
            break;
        default:
            // Two digits are written even for small bytes, so 0x01 becomes \x01. Bytes from 0x80
            // up are left alone, unlike in CharacterName: here the whole value is shown, and its
            // UTF-8 characters stay readable.
            if (byte < 0x20 || byte == 0x7f) {
                quoted += "\\x";
                quoted += kHex[byte >> 4];
                quoted += kHex[byte & 15];
            } else {
                quoted += c;
            }
        }
    }
    return quoted + '"';
}

} // namespace zembrot
