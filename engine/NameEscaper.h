#pragma once

#include "engine/ShellContext.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zembrot {

// Writes a value so that the shell reads it, at one point of the script, as
// exactly its bytes, and only where needed: a value that nothing at that
// point acts on is written as it is. Made once per insertion point from the
// lexer's context; then cheap per value: a 256-entry table tells whether a
// value needs anything, and the escaped size is counted without building the
// text, so a writer can reserve first and write into its own buffer.
//
// sh: outside quotes a value is put in single quotes (each "'" as '\'')
// unless every byte is a letter, a digit, one of _ . / + - , : @ % or a byte
// from 0x80 and, at a command's first word, it is no reserved word; after the
// script's own "\" the first byte is written as it is and the rest quoted. In
// double quotes "\" goes before "$", "`", '"' and "\" (in a "${...}" word also
// "}", in its pattern also "*", "?", "[" and "'"), in '...' each "'" becomes
// '\'', in a here-document "\" goes before "$", "`" and "\", in a quoted one
// nothing changes. Inside backquotes the result is escaped again for each
// level, innermost first. cmd: "%" is doubled; outside quotes a value with a
// blank or one of & | < > ^ ( ) , ; = is put in double quotes, after "set
// NAME=" those get a "^" instead; with delayed expansion "!" is written "^^!"
// (in quotes "^!").
//
// What cannot be made safe is written as escaping gives it and reported by
// problem(); "$0" (the script's own text) is never escaped.
class NameEscaper final {
public:
    explicit NameEscaper(const SlotContext& where);

    // False when the value is surely written as it is; the test is one table
    // look-up per byte.
    bool mayChange(std::string_view value) const;
    // The bytes written for the value (its own size when nothing changes).
    std::size_t escapedSize(std::string_view value) const;
    // Writes them to `to`, which has room for escapedSize(value); returns the end.
    char* writeEscaped(std::string_view value, char* to) const;
    std::string escaped(std::string_view value) const;

    // Why the value would not reach its command as one unchanged word: with
    // escaping on, only what escaping cannot mend; with it off (the value
    // inserted raw) also every byte the shell would act on. None for an
    // empty value, which has no slot.
    std::optional<EscapeProblem> problem(std::string_view value, bool escaping) const;

private:
    enum class Mode : std::uint8_t {
        Keep,        // nothing to do but the backquotes' escapes
        ShWrap,      // outside quotes: single quotes around the whole value
        ShSingle,    // '...'
        ShBackslash, // double quotes, here-documents
        CmdUnquoted,
        CmdQuoted,
        CmdSetValue,
        CmdPercent, // rem lines: only "%" is read there
    };
    // What a byte is, bit by bit.
    static constexpr std::uint8_t kEscaped = 1;   // gets an escape, or makes the value quoted
    static constexpr std::uint8_t kLayered = 2;   // gets backslashes for the backquotes
    static constexpr std::uint8_t kUnfixable = 4; // a problem even escaped
    static constexpr std::uint8_t kCmdQuotes = 8; // cmd: makes the value quoted

    // withPrefix false leaves out the backslashes that carry the script's "\".
    template <class Sink>
    void emit(std::string_view value, Sink& sink, bool withPrefix = true) const;
    template <class Sink> void emitCmd(char c, bool quoted, Sink& sink) const;
    bool wrapsSh(std::string_view rest, bool whole) const;
    bool wrapsCmd(std::string_view rest, bool whole) const;
    std::uint8_t classesOf(std::string_view value) const;
    std::optional<EscapeProblem> unfixable(std::string_view value) const;
    std::optional<EscapeProblem> raw(std::string_view value) const;

    SlotContext m_where;
    Mode m_mode = Mode::Keep;
    bool m_layered = false;
    bool m_afterEscape = false;          // the script's "\" (cmd "^") pairs with the first byte
    bool m_quotesWork = false;           // ShBackslash: '""' can stand between "$" and the value
    bool m_everyByteEscapable = false;   // a pattern, where "\" quotes any byte
    std::optional<ProblemKind> m_always; // a problem for every value here
    std::string m_prefix;                // backslashes that carry the script's "\" inwards
    std::array<std::uint8_t, 256> m_class{};
    std::array<bool, 256> m_escapable{};            // ShBackslash: a "\" before it is dropped
    std::array<std::uint64_t, 256> m_backslashes{}; // the backquotes' escapes before a byte
};

} // namespace zembrot
