// SPDX-License-Identifier: MIT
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
// from 0x80 and, where a reserved word is read, it is no part of one; after
// the script's own "\" the first byte is written as it is and the rest
// quoted. In double quotes "\" goes before "$", "`", '"' and "\" (in a
// "${...}" word also "}", in its pattern also "*", "?", "[" and "'"), and
// after the script's own "\" one more before a first byte it would take; in
// '...' each "'" becomes '\'', in a here-document "\" goes before "$", "`" and
// "\", in a quoted one nothing changes. Inside backquotes the result is
// escaped again for each level, innermost first, and backslashes carry the
// script's own "\" before the point inwards. After the script's own "$" a
// letter, digit or "_" stays (the "$" takes it, which is warned) and any
// other byte is kept from forming "$(" or "${". cmd: "%" is doubled; outside
// quotes a value with a blank or one of & | < > ^ ( ) , ; = is put in double
// quotes, after "set NAME=" and in the text of an echo (which prints quotes)
// & | < > ^ ( ) get a "^" instead; with delayed expansion
// "!" is written "^^!" (in quotes "^!"). A program's C runtime then reads
// 2n backslashes before a '"' as n and an odd one as escaping it, and a '"'
// right after a closing one as a quote mark: so a value's final backslashes
// are doubled before the quote it gets and before the script's own '"', the
// script's backslashes right before the quote a value gets are matched by as
// many, and next to the script's own quote the first or last byte of a
// quoted value stands outside its quotes, where it can.
//
// What cannot be made safe is written as escaping gives it and reported by
// problem(); "$0" (the script's own text) is never escaped.
//
// Escaping only ever adds bytes: a value whose escaped size is its own size
// is written as it is.
class NameEscaper final {
public:
    explicit NameEscaper(const SlotContext& where);

    // False when the value is surely written as it is; the test is one table
    // look-up per byte.
    bool mayChange(std::string_view value) const;
    // The bytes written for the value (its own size when nothing changes), in
    // one look at each byte.
    std::size_t escapedSize(std::string_view value) const;
    // Writes them to `to`, which has room for escapedSize(value); returns the end.
    char* writeEscaped(std::string_view value, char* to) const;
    std::string escaped(std::string_view value) const;
    // Where the values stand.
    const SlotContext& where() const { return m_where; }

    // For NameScreen: whether the bytes alone decide if a value changes here
    // or has a problem (no rule looks at the value as a whole), and whether a
    // byte makes it change or have a problem.
    bool bytesDecideChange() const { return m_simple && !m_where.firstWord; }
    bool bytesDecideProblem() const { return m_bytesDecideProblem; }
    bool changesByte(char c) const {
        return (m_class[static_cast<unsigned char>(c)] & (kEscaped | kLayered)) != 0;
    }
    bool problemByte(char c, bool escaping) const {
        return (m_class[static_cast<unsigned char>(c)] &
                (escaping ? kUnfixable : (kUnfixable | kEscaped | kLayered))) != 0;
    }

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
    void emitValue(std::string_view value, Sink& sink, bool withPrefix = true) const;
    template <class Sink> void emitCmd(char c, bool quoted, Sink& sink) const;
    // One look at each byte: the size written, and whether the value is quoted.
    std::size_t fastSize(std::string_view value, bool& wrapped) const;
    bool wrapsWhole(std::string_view value) const;
    bool wrapsSh(std::string_view rest, bool whole) const;
    bool wrapsCmd(std::string_view rest, bool whole) const;
    bool standsOutside(char c) const;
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
    // Where the first byte needs no rule of its own and no byte costs much:
    // the size is one sum over a table whose entries hold, for a byte,
    // whether it makes the value quoted (from bit 48), the bytes it adds when
    // quoted (from bit 24) and when not (from bit 0).
    bool m_simple = false;
    bool m_wraps = false;       // ShWrap or CmdUnquoted: the value may be quoted whole
    std::size_t m_wrapCost = 0; // the bytes the quotes add
    std::array<std::uint64_t, 256> m_fast{};
    bool m_bytesDecideProblem = false;
};

// Tells in one look at a name's bytes whether none of the values a template
// variant takes from it (they are all pieces of the name) changes or has a
// problem at any of its insertion points: the escapers' byte tables in one.
// When it cannot tell, it answers "maybe", and each value is looked at.
class NameScreen final {
public:
    // What one look at a name found; every answer comes from it.
    struct Look {
        std::uint8_t bits = 0;
        bool mayChange() const { return (bits & kChanges) != 0; }
        bool mayHaveProblem(bool escaping) const {
            return (bits & (escaping ? kProblemEscaped : kProblemRaw)) != 0;
        }
    };

    void add(const NameEscaper& escaper);
    Look look(std::string_view name) const;
    // False when every value taken from the name is written as it is.
    bool mayChange(std::string_view name) const { return look(name).mayChange(); }
    // False when no value taken from the name has a problem.
    bool mayHaveProblem(std::string_view name, bool escaping) const {
        return look(name).mayHaveProblem(escaping);
    }

private:
    static constexpr std::uint8_t kChanges = 1;
    static constexpr std::uint8_t kProblemEscaped = 2;
    static constexpr std::uint8_t kProblemRaw = 4;

    bool m_changeAlways = false;
    bool m_problemAlways = false;
    std::array<std::uint8_t, 256> m_bits{}; // 1 changes, 2 a problem escaped, 4 one raw
};

} // namespace zembrot
