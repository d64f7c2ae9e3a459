// SPDX-License-Identifier: MIT
#include "engine/NameEscaper.h"

#include "engine/ShellWords.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace zembrot {
namespace {

unsigned char Byte(char c) {
    return static_cast<unsigned char>(c);
}

bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The bytes that mean nothing to sh in a word: letters, digits, _ . / + - , : @ %
// and every byte from 0x80.
bool IsShPlain(unsigned char c) {
    return c >= 0x80 || IsNameChar(static_cast<char>(c)) || c == '.' || c == '/' || c == '+' ||
           c == '-' || c == ',' || c == ':' || c == '@' || c == '%';
}

// The backslashes a value ends in: cmd.exe passes them on, and a program's C
// runtime reads 2n of them before a '"' as n, and an odd one as escaping it.
std::size_t FinalBackslashes(std::string_view value) {
    const std::size_t last = value.find_last_not_of('\\');
    return last == std::string_view::npos ? value.size() : value.size() - last - 1;
}

// A '"' right after the point: the script's own, or one a value may open with.
bool QuoteNext(const SlotContext& where) {
    return (where.beforeQuote && where.backslashesAfter == 0) || where.valueNext;
}

// At a point where a reserved word or a keyword is read, a value that could
// make one with the script's bytes around it; for cmd also a label's ":" and
// the "@" that a command may start with.
bool MakesShWord(std::string_view value) {
    return !value.empty() && IsPartOfShReservedWord(value);
}
bool MakesCmdWord(std::string_view value) {
    return !value.empty() && (value.front() == ':' || value.front() == '@' ||
                              IsPartOfCmdKeyword(value) || StartsWithCmdKeyword(value));
}

// The entries of a byte table for each byte of `bytes`, joined; four at a
// time, which keeps several look-ups in flight.
template <class Entry, class Join>
Entry Fold(const std::array<Entry, 256>& table, std::string_view bytes, Join join) {
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    Entry a{}, b{}, c{}, d{};
    std::size_t i = 0;
    for (; i + 4 <= size; i += 4) {
        a = join(a, table[at[i]]);
        b = join(b, table[at[i + 1]]);
        c = join(c, table[at[i + 2]]);
        d = join(d, table[at[i + 3]]);
    }
    for (; i < size; ++i)
        a = join(a, table[at[i]]);
    return join(join(a, b), join(c, d));
}

std::uint8_t Or(std::uint8_t a, std::uint8_t b) {
    return static_cast<std::uint8_t>(a | b);
}

using Backslashes = std::array<std::uint64_t, 256>;

// Counts the bytes written.
template <bool Layered> struct CountSink {
    const Backslashes& backslashes;
    std::size_t size = 0;
    void put(char c) {
        ++size;
        if constexpr (Layered)
            size += backslashes[Byte(c)];
    }
    void raw(std::string_view bytes) { size += bytes.size(); }
};

template <bool Layered> struct WriteSink {
    const Backslashes& backslashes;
    char* to;
    void put(char c) {
        if constexpr (Layered)
            to = std::fill_n(to, backslashes[Byte(c)], '\\');
        *to++ = c;
    }
    void raw(std::string_view bytes) {
        std::memcpy(to, bytes.data(), bytes.size());
        to += bytes.size();
    }
};

// Whether what would be written equals the value itself.
struct CompareSink {
    const Backslashes& backslashes;
    std::string_view value;
    std::size_t at = 0;
    bool same = true;
    void byte(char c) {
        same = same && at < value.size() && value[at] == c;
        ++at;
    }
    void put(char c) {
        for (std::uint64_t i = 0; same && i < backslashes[Byte(c)]; ++i)
            byte('\\');
        byte(c);
    }
    void raw(std::string_view bytes) {
        for (const char c : bytes)
            byte(c);
    }
};

} // namespace

NameEscaper::NameEscaper(const SlotContext& where)
    : m_where(where) {
    const auto mark = [this](std::string_view bytes, std::uint8_t bits) {
        for (const char c : bytes)
            m_class[Byte(c)] |= bits;
    };
    const bool pattern = where.parameterPart == ContextKind::ParameterPattern;
    const bool word = pattern || where.parameterPart == ContextKind::ParameterWord;
    const std::string_view lineBreaks = "\r\n";
    switch (where.landing) {
    case ContextKind::Unquoted:
        m_mode = Mode::ShWrap;
        for (unsigned c = 0; c < 256; ++c) {
            if (!IsShPlain(static_cast<unsigned char>(c)))
                m_class[c] |= kEscaped;
        }
        break;
    case ContextKind::DoubleQuoted:
        m_mode = Mode::ShBackslash;
        m_quotesWork = true;
        mark("$`\"\\", kEscaped);
        if (word)
            mark("}", kEscaped);
        // In a pattern "\" quotes every byte, and a single quote quotes.
        if (pattern)
            mark("*?['", kEscaped);
        m_everyByteEscapable = pattern;
        break;
    case ContextKind::HereDocument:
        m_mode = Mode::ShBackslash;
        mark("$`\\", kEscaped);
        mark("\n", kUnfixable);
        break;
    case ContextKind::SingleQuoted:
        m_mode = Mode::ShSingle;
        mark("'", kEscaped);
        break;
    case ContextKind::QuotedHereDocument:
    case ContextKind::Comment:
        mark("\n", kUnfixable);
        break;
    case ContextKind::Arithmetic:
        for (unsigned c = 0; c < 256; ++c) {
            if (c < '0' || c > '9')
                m_class[c] |= kUnfixable;
        }
        break;
    case ContextKind::ParameterName:
        m_always = ProblemKind::ParameterName;
        break;
    case ContextKind::HereDocumentDelimiter:
        m_always = ProblemKind::Delimiter;
        break;
    case ContextKind::CmdUnquoted:
        m_mode = Mode::CmdUnquoted;
        mark(" \t&|<>^(),;=", kEscaped | kCmdQuotes);
        break;
    case ContextKind::CmdQuoted:
        m_mode = Mode::CmdQuoted;
        break;
    case ContextKind::CmdSetValue:
    case ContextKind::CmdEchoText: // echo prints quotes: carets, as after "set NAME="
        m_mode = Mode::CmdSetValue;
        mark("&|<>^()", kEscaped);
        break;
    case ContextKind::CmdComment:
        m_mode = Mode::CmdPercent;
        break;
    case ContextKind::CmdForHeader:
        m_always = ProblemKind::CmdForHeader;
        break;
    case ContextKind::CmdSetName:
        mark(" \t=^&|<>()%!\",;", kUnfixable);
        break;
    default:
        break; // the kinds that only enclose
    }
    // cmd ends every command at a line break and reads "%" everywhere in a
    // batch file, and nothing writes a double quote inside its quotes.
    if (where.landing >= ContextKind::CmdUnquoted) {
        mark(lineBreaks, kUnfixable);
        if (m_mode != Mode::Keep)
            mark("%", kEscaped);
        if (m_mode >= Mode::CmdUnquoted && m_mode <= Mode::CmdSetValue)
            mark("\"", kUnfixable);
    }
    if (where.delayedExpansion && m_mode >= Mode::CmdUnquoted && m_mode <= Mode::CmdSetValue)
        mark("!", kEscaped);
    if (m_mode == Mode::ShBackslash) {
        for (unsigned c = 0; c < 256; ++c)
            m_escapable[c] = m_everyByteEscapable || (m_class[c] & kEscaped) != 0;
        m_escapable['\n'] = true;
    }
    if (where.afterDollar)
        m_always = ProblemKind::AfterDollar;
    m_afterEscape = where.afterEscape;

    // Each level of backquotes reads "\" before "\", "`", "$" (and '"' inside
    // double quotes) as that byte alone: a byte gets the backslashes of all
    // levels, innermost first, each level doubling the ones before.
    if (where.tooDeep)
        m_always = ProblemKind::TooDeep;
    if (where.backquotes > 0) {
        m_layered = true;
        for (unsigned c = 0; c < 256; ++c) {
            std::uint64_t count = 0;
            for (unsigned level = 0; level < where.backquotes; ++level) {
                const bool special =
                    c == '\\' || c == '`' || c == '$' ||
                    (c == '"' && ((where.backquotesInDoubleQuotes >> level) & 1u) != 0);
                count = 2 * count + (special ? 1 : 0);
            }
            m_backslashes[c] = count;
            if (count > 0)
                m_class[c] |= kLayered;
        }
    }
    // The script's own "\" right before the point in the text a backquote
    // reads: backslashes carry it through every inner reading, so that the
    // innermost parser sees it right before the value.
    if (where.backquotesAfterEscape != 0) {
        const unsigned pending =
            static_cast<unsigned>(std::bit_width(where.backquotesAfterEscape)) - 1;
        std::uint64_t count = 0;
        for (unsigned level = 0; level <= pending; ++level)
            count += std::uint64_t{1} << (where.backquotes - 1u - level);
        m_prefix.assign(count, '\\');
        if (std::popcount(where.backquotesAfterEscape) > 1 || where.afterEscape)
            m_always = ProblemKind::EscapeInBackquotes;
        m_afterEscape = true;
    }

    // The one-sum size: only where the first byte has no rule of its own.
    m_wraps = m_mode == Mode::ShWrap || m_mode == Mode::CmdUnquoted;
    const auto cost = [this](char c) { return 1 + m_backslashes[Byte(c)]; };
    m_wrapCost = m_mode == Mode::ShWrap ? 2 * cost('\'') : m_mode == Mode::CmdUnquoted ? 2 : 0;
    std::uint64_t most = 0;
    for (unsigned c = 0; c < 256; ++c) {
        const char byte = static_cast<char>(c);
        std::uint64_t plain = m_backslashes[c];
        std::uint64_t wrapped = plain;
        bool quotes = false;
        switch (m_mode) {
        case Mode::ShWrap:
            quotes = (m_class[c] & kEscaped) != 0;
            if (byte == '\'')
                wrapped = 3 * cost('\'') + cost('\\') - 1;
            break;
        case Mode::ShSingle:
            if (byte == '\'')
                plain = wrapped = 3 * cost('\'') + cost('\\') - 1;
            break;
        case Mode::ShBackslash:
            if ((m_class[c] & kEscaped) != 0)
                plain = wrapped = cost('\\') + cost(byte) - 1;
            break;
        case Mode::CmdUnquoted:
        case Mode::CmdQuoted:
        case Mode::CmdSetValue:
        case Mode::CmdPercent:
            quotes = m_mode == Mode::CmdUnquoted && (m_class[c] & kCmdQuotes) != 0;
            if (byte == '%') {
                plain = wrapped = 1;
            } else if (byte == '!' && where.delayedExpansion && m_mode != Mode::CmdPercent) {
                wrapped = m_mode == Mode::CmdSetValue ? 2 : 1;
                plain = m_mode == Mode::CmdQuoted ? 1 : 2;
            } else if (m_mode == Mode::CmdSetValue && (m_class[c] & kEscaped) != 0) {
                plain = wrapped = 1;
            }
            break;
        case Mode::Keep:
            break;
        }
        most = std::max({most, plain, wrapped});
        m_fast[c] = (std::uint64_t{quotes} << 48) | (wrapped << 24) | plain;
    }
    m_simple = m_prefix.empty() && !m_afterEscape && !where.afterDollar && most < 256 &&
               !(m_mode == Mode::CmdUnquoted &&
                 (where.backslashesBefore > 0 || where.afterClosingQuote || QuoteNext(where))) &&
               !(m_mode == Mode::CmdQuoted && where.beforeQuote);

    // The value as a whole matters for a problem where a rule looks at more
    // than its bytes one by one.
    m_bytesDecideProblem = !m_always && !m_afterEscape && !where.firstWord &&
                           where.delimiterMatched == SlotContext::kNoMatch &&
                           !(where.stripsTabs && where.lineStart) && where.loopVariables.empty() &&
                           m_mode != Mode::CmdQuoted && m_mode != Mode::CmdUnquoted;
}

namespace {
// The fields of a sum of m_fast entries, for values short enough that none overflows.
constexpr std::size_t kFastLimit = std::size_t{1} << 15;
constexpr std::uint64_t kField = (std::uint64_t{1} << 24) - 1;
} // namespace

bool NameEscaper::wrapsWhole(std::string_view value) const {
    if (!m_where.firstWord)
        return false;
    return m_mode == Mode::ShWrap ? MakesShWord(value) : MakesCmdWord(value);
}

std::size_t NameEscaper::fastSize(std::string_view value, bool& wrapped) const {
    const std::uint64_t sum =
        Fold(m_fast, value, [](std::uint64_t a, std::uint64_t b) { return a + b; });
    wrapped = m_wraps && ((sum >> 48) != 0 || wrapsWhole(value));
    const std::size_t doubled =
        wrapped && m_mode == Mode::CmdUnquoted ? FinalBackslashes(value) : 0;
    return value.size() + doubled +
           (wrapped ? m_wrapCost + ((sum >> 24) & kField) : (sum & kField));
}

std::uint8_t NameEscaper::classesOf(std::string_view value) const {
    return Fold(m_class, value, Or);
}

bool NameEscaper::wrapsSh(std::string_view rest, bool whole) const {
    return (classesOf(rest) & kEscaped) != 0 || (whole && m_where.firstWord && MakesShWord(rest));
}

// Under Wine a "^" next to a quoted part of a word stays in it, so a byte
// that stands outside the quotes a value gets must need no escape at all, and
// a "\\" there would escape the quote.
bool NameEscaper::standsOutside(char c) const {
    return (m_class[Byte(c)] & kEscaped) == 0 && c != '\\';
}

bool NameEscaper::wrapsCmd(std::string_view rest, bool whole) const {
    return (classesOf(rest) & kCmdQuotes) != 0 ||
           (whole && m_where.firstWord && MakesCmdWord(rest));
}

template <class Sink> void NameEscaper::emitCmd(char c, bool quoted, Sink& sink) const {
    if (c == '%') {
        sink.put('%');
        sink.put('%');
    } else if (c == '!' && m_where.delayedExpansion) {
        if (!quoted)
            sink.put('^');
        sink.put('^');
        sink.put('!');
    } else {
        sink.put(c);
    }
}

template <class Sink>
void NameEscaper::emitValue(std::string_view value, Sink& sink, bool withPrefix) const {
    if (value.empty())
        return;
    if (withPrefix)
        sink.raw(m_prefix);
    const char first = value.front();
    std::string_view rest = value;
    switch (m_mode) {
    case Mode::Keep:
        break;
    case Mode::ShWrap:
        if (m_where.afterDollar) {
            // The script's "$" keeps its meaning on a name's letter; before
            // any other byte it stays a plain "$" ("$\(", not "$(").
            if (IsNameChar(first)) {
                sink.put(first);
                rest.remove_prefix(1);
            } else if (first == '\n') {
                sink.put('"');
                sink.put('"');
            } else {
                sink.put('\\');
                sink.put(first);
                rest.remove_prefix(1);
            }
        } else if (m_afterEscape) {
            sink.put(first);
            rest.remove_prefix(1);
        }
        if (!wrapsSh(rest, rest.size() == value.size()))
            break;
        sink.put('\'');
        for (const char c : rest) {
            if (c == '\'') {
                sink.put('\'');
                sink.put('\\');
                sink.put('\'');
                sink.put('\'');
            } else {
                sink.put(c);
            }
        }
        sink.put('\'');
        return;
    case Mode::ShSingle:
        for (const char c : value) {
            if (c == '\'') {
                sink.put('\'');
                sink.put('\\');
                sink.put('\'');
                sink.put('\'');
            } else {
                sink.put(c);
            }
        }
        return;
    case Mode::ShBackslash:
        if (m_where.afterDollar) {
            if (!IsNameChar(first)) {
                if (m_quotesWork) {
                    sink.put('"');
                    sink.put('"');
                } else if (first == '{' || first == '(') {
                    sink.put('\\');
                }
            }
        } else if (m_afterEscape) {
            if (m_everyByteEscapable) {
                sink.put(first);
                rest.remove_prefix(1);
            } else if (m_escapable[Byte(first)]) {
                // The script's "\" and this one make a backslash of their own.
                sink.put('\\');
            }
        }
        for (const char c : rest) {
            if ((m_class[Byte(c)] & kEscaped) != 0)
                sink.put('\\');
            sink.put(c);
        }
        return;
    case Mode::CmdUnquoted: {
        if (m_afterEscape) {
            emitCmd(first, false, sink);
            rest.remove_prefix(1);
        }
        bool quoted = wrapsCmd(rest, rest.size() == value.size());
        if (quoted && !m_afterEscape && m_where.afterClosingQuote && standsOutside(first)) {
            // A '"' right after the script's closing one would be a quote
            // mark of the argument: the first byte goes before the quotes.
            emitCmd(first, false, sink);
            rest.remove_prefix(1);
            quoted = wrapsCmd(rest, false);
        }
        // A '"' right before the script's opening one likewise: the last
        // byte goes after the quotes.
        std::string_view last;
        if (quoted && QuoteNext(m_where) && rest.size() > 1 && standsOutside(rest.back())) {
            last = rest.substr(rest.size() - 1);
            rest.remove_suffix(1);
        }
        if (quoted) {
            // The script's own backslashes before the opening quote, and the
            // value's before the closing one, count as themselves.
            if (!m_afterEscape)
                for (std::size_t i = 0; i < m_where.backslashesBefore; ++i)
                    sink.put('\\');
            sink.put('"');
        }
        for (const char c : rest)
            emitCmd(c, quoted, sink);
        if (quoted) {
            for (std::size_t i = FinalBackslashes(rest); i > 0; --i)
                sink.put('\\');
            sink.put('"');
        }
        for (const char c : last)
            emitCmd(c, false, sink);
        return;
    }
    case Mode::CmdQuoted:
        for (const char c : value)
            emitCmd(c, true, sink);
        // Before the script's closing quote the value's final backslashes
        // are doubled, so that they stay backslashes.
        if (m_where.beforeQuote)
            for (std::size_t i = FinalBackslashes(value); i > 0; --i)
                sink.put('\\');
        return;
    case Mode::CmdSetValue:
        if (m_afterEscape) {
            emitCmd(first, false, sink);
            rest.remove_prefix(1);
        }
        for (const char c : rest) {
            if (c == '&' || c == '|' || c == '<' || c == '>' || c == '^' || c == '(' || c == ')')
                sink.put('^');
            emitCmd(c, false, sink);
        }
        return;
    case Mode::CmdPercent:
        for (const char c : value) {
            if (c == '%')
                sink.put('%');
            sink.put(c);
        }
        return;
    }
    for (const char c : rest)
        sink.put(c);
}

bool NameEscaper::mayChange(std::string_view value) const {
    if (value.empty())
        return false;
    if (!m_prefix.empty() || (classesOf(value) & (kEscaped | kLayered)) != 0)
        return true;
    const char first = value.front();
    switch (m_mode) {
    case Mode::ShWrap:
        return (m_where.afterDollar && !IsNameChar(first)) ||
               (!m_afterEscape && m_where.firstWord && MakesShWord(value));
    case Mode::ShBackslash:
        if (m_where.afterDollar)
            return !IsNameChar(first) && (m_quotesWork || first == '{' || first == '(');
        return m_afterEscape && !m_everyByteEscapable && m_escapable[Byte(first)];
    case Mode::CmdUnquoted:
        return !m_afterEscape && m_where.firstWord && MakesCmdWord(value);
    case Mode::CmdQuoted:
        return m_where.beforeQuote && value.back() == '\\';
    default:
        return false;
    }
}

std::size_t NameEscaper::escapedSize(std::string_view value) const {
    if (value.empty())
        return 0; // an empty value has no slot and stays empty
    if (m_simple && value.size() < kFastLimit) {
        bool wrapped = false;
        return fastSize(value, wrapped);
    }
    if (!mayChange(value))
        return value.size();
    if (m_layered) {
        CountSink<true> sink{m_backslashes};
        emitValue(value, sink);
        return sink.size;
    }
    CountSink<false> sink{m_backslashes};
    emitValue(value, sink);
    return sink.size;
}

char* NameEscaper::writeEscaped(std::string_view value, char* to) const {
    if (value.empty())
        return to;
    if (m_simple && value.size() < kFastLimit) {
        bool wrapped = false;
        if (fastSize(value, wrapped) == value.size()) {
            if (!value.empty())
                std::memcpy(to, value.data(), value.size());
            return to + value.size();
        }
        // Single quotes without backquotes: runs of bytes copied whole.
        if (!m_layered && (m_mode == Mode::ShSingle || (m_mode == Mode::ShWrap && wrapped))) {
            if (wrapped)
                *to++ = '\'';
            for (std::size_t from = 0; from < value.size();) {
                const std::size_t quote = std::min(value.find('\'', from), value.size());
                std::memcpy(to, value.data() + from, quote - from);
                to += quote - from;
                if (quote < value.size()) {
                    std::memcpy(to, "'\\''", 4);
                    to += 4;
                }
                from = quote + 1;
            }
            if (wrapped)
                *to++ = '\'';
            return to;
        }
        // Double quotes and here-documents without backquotes: a backslash
        // before each byte that needs one.
        if (!m_layered && m_mode == Mode::ShBackslash) {
            for (const char c : value) {
                if ((m_class[Byte(c)] & kEscaped) != 0)
                    *to++ = '\\';
                *to++ = c;
            }
            return to;
        }
    }
    if (!mayChange(value)) {
        if (!value.empty())
            std::memcpy(to, value.data(), value.size());
        return to + value.size();
    }
    if (m_layered) {
        WriteSink<true> sink{m_backslashes, to};
        emitValue(value, sink);
        return sink.to;
    }
    WriteSink<false> sink{m_backslashes, to};
    emitValue(value, sink);
    return sink.to;
}

std::string NameEscaper::escaped(std::string_view value) const {
    std::string text(escapedSize(value), '\0');
    writeEscaped(value, text.data());
    return text;
}

std::optional<EscapeProblem> NameEscaper::problem(std::string_view value, bool escaping) const {
    if (value.empty())
        return std::nullopt;
    if (const std::optional<EscapeProblem> found = unfixable(value))
        return found;
    if (escaping)
        return std::nullopt;
    return raw(value);
}

std::optional<EscapeProblem> NameEscaper::unfixable(std::string_view value) const {
    if (m_always)
        return EscapeProblem{*m_always, value.front()};
    if ((classesOf(value) & kUnfixable) != 0) {
        const char c = *std::find_if(value.begin(), value.end(), [this](char b) {
            return (m_class[Byte(b)] & kUnfixable) != 0;
        });
        ProblemKind kind = ProblemKind::LineBreak;
        if (m_where.landing == ContextKind::Arithmetic)
            kind = ProblemKind::NotANumber;
        else if (m_where.landing == ContextKind::CmdSetName)
            kind = ProblemKind::CmdSetName;
        else if (c == '"')
            kind = ProblemKind::CmdDoubleQuote;
        return EscapeProblem{kind, c};
    }
    const SlotContext& where = m_where;
    if (where.landing == ContextKind::HereDocument ||
        where.landing == ContextKind::QuotedHereDocument) {
        if (where.stripsTabs && where.lineStart && value.front() == '\t')
            return EscapeProblem{ProblemKind::TabStripped, '\t'};
        // The line so far and the value could still be the delimiter line.
        if (where.delimiterKnown && where.delimiterMatched != SlotContext::kNoMatch &&
            std::string_view(where.delimiter).substr(where.delimiterMatched).starts_with(value))
            return EscapeProblem{ProblemKind::EndsHereDocument, value.front()};
    }
    if (m_afterEscape && value.front() == '\n' &&
        (m_mode == Mode::ShWrap || (m_mode == Mode::ShBackslash && m_everyByteEscapable)))
        return EscapeProblem{ProblemKind::ContinuedLine, '\n'};
    // Where the quotes cmd.exe's value gets would meet the script's.
    const auto quotesProblem = [&]() -> std::optional<EscapeProblem> {
        const char first = value.front();
        const std::string_view rest = value.substr(m_afterEscape ? 1 : 0);
        // A blank after the script's "^" stays a blank to a program, which
        // splits its arguments there.
        if (m_afterEscape && (first == ' ' || first == '\t'))
            return EscapeProblem{ProblemKind::ActsOn, first};
        if (!wrapsCmd(rest, !m_afterEscape))
            return std::nullopt;
        std::string_view inQuotes = rest;
        if (!m_afterEscape && m_where.afterClosingQuote) {
            if (!standsOutside(first))
                return EscapeProblem{ProblemKind::CmdAfterQuote, first};
            inQuotes.remove_prefix(1);
            if (!wrapsCmd(inQuotes, false))
                return std::nullopt;
        }
        if (QuoteNext(m_where) && (inQuotes.size() <= 1 || !standsOutside(inQuotes.back())))
            return EscapeProblem{ProblemKind::CmdBeforeQuote, value.back()};
        return std::nullopt;
    };
    if (m_mode == Mode::CmdUnquoted) {
        if (const std::optional<EscapeProblem> found = quotesProblem())
            return found;
        if (m_where.beforeValue && value.back() == '\\')
            return EscapeProblem{ProblemKind::CmdFinalBackslash, '\\'};
    }
    if (!where.loopVariables.empty()) {
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (value[i] != '%')
                continue;
            // "%%" written for it still meets the variable's letter (or "~")
            // after it, and a "%" at the end meets the script's next byte.
            if (i + 1 == value.size() || value[i + 1] == '~' ||
                where.loopVariables.find(value[i + 1]) != std::string::npos)
                return EscapeProblem{ProblemKind::ForVariable, '%'};
        }
    }
    return std::nullopt;
}

std::optional<EscapeProblem> NameEscaper::raw(std::string_view value) const {
    if (!mayChange(value))
        return std::nullopt;
    // Inserted raw after the script's own "\" inside backquotes, a first byte
    // that no reading of them acts on carries that "\" inwards by itself.
    const char first = value.front();
    const bool carried = m_prefix.empty() || (m_backslashes[Byte(first)] == 0 && first != '\n');
    CompareSink same{m_backslashes, value};
    emitValue(value, same, false);
    if (carried && same.same && same.at == value.size())
        return std::nullopt;
    // The byte the shell acts on; a first byte that the script's "\" or "$"
    // takes is none of the value's doing.
    const bool firstTaken =
        (m_mode == Mode::ShWrap && (m_afterEscape || m_where.afterDollar)) ||
        ((m_mode == Mode::CmdUnquoted || m_mode == Mode::CmdSetValue) && m_afterEscape);
    for (std::size_t i = firstTaken ? 1 : 0; i < value.size(); ++i) {
        if ((m_class[Byte(value[i])] & (kEscaped | kLayered)) != 0)
            return EscapeProblem{ProblemKind::ActsOn, value[i]};
    }
    if (m_mode == Mode::ShWrap && m_where.firstWord && MakesShWord(value))
        return EscapeProblem{ProblemKind::ReservedWord, value.front()};
    if (m_mode == Mode::CmdUnquoted && m_where.firstWord && MakesCmdWord(value))
        return EscapeProblem{ProblemKind::CmdCommandWord, value.front()};
    return EscapeProblem{ProblemKind::ActsOn, value.front()};
}

void NameScreen::add(const NameEscaper& escaper) {
    m_changeAlways = m_changeAlways || !escaper.bytesDecideChange();
    m_problemAlways = m_problemAlways || !escaper.bytesDecideProblem();
    for (unsigned c = 0; c < 256; ++c) {
        const char byte = static_cast<char>(c);
        m_bits[c] |= static_cast<std::uint8_t>((escaper.changesByte(byte) ? 1 : 0) |
                                               (escaper.problemByte(byte, true) ? 2 : 0) |
                                               (escaper.problemByte(byte, false) ? 4 : 0));
    }
}

NameScreen::Look NameScreen::look(std::string_view name) const {
    Look found{Fold(m_bits, name, Or)};
    if (m_changeAlways)
        found.bits |= kChanges;
    if (m_problemAlways)
        found.bits |= kProblemEscaped | kProblemRaw;
    return found;
}

} // namespace zembrot
