// SPDX-License-Identifier: MIT
#include "engine/ScriptTemplate.h"

#include "engine/ShellLexer.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <unordered_map>

namespace zembrot {

namespace {

constexpr std::string_view kScriptLineBreak = "\r\n";

// A piece during the symbolic passes; only the script's own pieces hold text.
struct WorkPiece {
    PieceSource source;
    std::string text;
};

// Appends script text, joined to script text in front of it: that is where an
// empty value was dropped, and the later passes see both sides as one.
void AppendScript(std::vector<WorkPiece>& pieces, std::string_view text) {
    if (text.empty())
        return;
    if (!pieces.empty() && pieces.back().source == PieceSource::Script)
        pieces.back().text.append(text);
    else
        pieces.push_back({PieceSource::Script, std::string(text)});
}

bool IsEmptyValue(PieceSource source, unsigned emptyFields) {
    return source != PieceSource::Version && (emptyFields >> (FieldOf(source) - 1) & 1u) != 0;
}

// One pass: every occurrence of the token in the script's own pieces, left to
// right, becomes a slot for its value; values already inserted are not searched.
std::vector<WorkPiece> RunPass(std::vector<WorkPiece> pieces, PieceSource source,
                               unsigned emptyFields) {
    const std::string_view token = TokenOf(source);
    std::vector<WorkPiece> next;
    next.reserve(pieces.size());
    for (WorkPiece& piece : pieces) {
        if (piece.source != PieceSource::Script) {
            next.push_back(std::move(piece));
            continue;
        }
        const std::string_view text = piece.text;
        std::size_t from = 0;
        for (std::size_t at; (at = text.find(token, from)) != std::string_view::npos;
             from = at + token.size()) {
            AppendScript(next, text.substr(from, at - from));
            if (!IsEmptyValue(source, emptyFields))
                next.push_back({source, {}});
        }
        AppendScript(next, text.substr(from));
    }
    return next;
}

// Each CR LF of the script's text becomes the line end.
void SetLineEnds(std::string& text, std::string_view lineEnd) {
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(kScriptLineBreak, from)) != std::string::npos;
         from = at + kScriptLineBreak.size()) {
        out.append(text, from, at - from);
        out.append(lineEnd);
    }
    out.append(text, from);
    text.swap(out);
}

// memcpy for the short pieces of a batch line without a call for each.
inline void CopyBytes(char* to, const char* from, std::size_t size) {
    if (size >= 16) {
        std::memcpy(to, from, size);
    } else if (size >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + size - 8, from + size - 8, 8);
    } else if (size >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + size - 4, from + size - 4, 4);
    } else {
        for (std::size_t i = 0; i < size; ++i)
            to[i] = from[i];
    }
}

} // namespace

char* TemplateVariant::write(const FileFields& fields, char* to, const Look& look) const {
    if (!escapes(look)) {
        for (const FillStep& step : m_fill) {
            CopyBytes(to, step.literal, step.literalLength);
            to += step.literalLength;
            const std::string_view value = fields.value(step.field);
            CopyBytes(to, value.data(), value.size());
            to += value.size();
        }
        return to;
    }
    for (const FillStep& step : m_fill) {
        CopyBytes(to, step.literal, step.literalLength);
        to += step.literalLength;
        if (step.field != 0)
            to = step.escaper->writeEscaped(fields.value(step.field), to);
    }
    return to;
}

ScriptTemplate::ScriptTemplate(std::string_view script, PathStyle style,
                               const ExpansionOptions& options)
    : m_script(script)
    , m_style(style)
    , m_options(options) {}

ScriptTemplate::~ScriptTemplate() = default;

void TemplateVariant::addLiteral(PieceSource source, std::string_view text) {
    const std::size_t offset = m_bytes.size();
    m_bytes.append(text);
    m_pieces.push_back({source, offset, text.size()});
    // Every LF of the script's own bytes ends a line, a lone one too (the
    // shell takes it as one); a CR alone does not.
    if (source == PieceSource::Script)
        m_lineCount += static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

void TemplateVariant::addSlot(PieceSource source) {
    const std::size_t field = FieldOf(source);
    m_pieces.push_back({source, 0, 0});
    ++m_slotCount[field];
    // The literal bytes since the last slot are copied in one go before it.
    m_fill.push_back({nullptr, m_bytes.size() - m_filled, field, nullptr});
    m_filled = m_bytes.size();
}

namespace {

// A hash of what makes two points of a script alike for an escaper.
std::size_t HashOf(const SlotContext& where) {
    std::size_t hash = std::hash<std::string>()(where.delimiter) ^
                       std::hash<std::string>()(where.loopVariables) * 31;
    const auto mix = [&hash](std::uint64_t value) { hash = hash * 1000003u ^ value; };
    for (const ContextKind kind : where.stack)
        mix(static_cast<std::uint64_t>(kind));
    mix(static_cast<std::uint64_t>(where.landing));
    mix(static_cast<std::uint64_t>(where.parameterPart));
    mix(where.backquotes);
    mix(where.backquotesInDoubleQuotes);
    mix(where.backquotesAfterEscape);
    mix(where.delimiterMatched);
    mix(where.backslashesBefore);
    mix(static_cast<std::uint64_t>(where.firstWord) |
        static_cast<std::uint64_t>(where.afterEscape) << 1 |
        static_cast<std::uint64_t>(where.afterDollar) << 2);
    return hash;
}

// Whether the escaper may write a file's number otherwise than as it is, or
// find a problem in it.
bool DigitsMayChange(const NameEscaper& escaper) {
    if (!escaper.bytesDecideChange())
        return true;
    for (char digit = '0'; digit <= '9'; ++digit) {
        if (escaper.changesByte(digit))
            return true;
    }
    return false;
}
bool DigitsMayHaveProblem(const NameEscaper& escaper, bool escaping) {
    if (!escaper.bytesDecideProblem())
        return true;
    for (char digit = '0'; digit <= '9'; ++digit) {
        if (escaper.problemByte(digit, escaping))
            return true;
    }
    return false;
}

// Whether a word with values of these fields names a file two files could
// both name: a piece of the name, and neither the full name nor the number.
bool IsNamingWord(const std::vector<WordPart>& parts) {
    bool piece = false;
    for (const WordPart& part : parts) {
        const auto field = static_cast<Field>(part.field);
        if (part.field == 0)
            continue;
        if (field == Field::FullName || field == Field::Number)
            return false;
        piece = piece || field == Field::FileName || field == Field::Extension ||
                field == Field::BaseName || field == Field::Stem;
    }
    return piece;
}

// The script's own text of a word as the shell gives it: its quote marks
// taken off, and for cmd, which reads none, its carriage returns.
void AppendUnquoted(std::string& to, std::string_view text, PathStyle style) {
    for (const char c : text) {
        if (c != '"' && c != '\'' && !(c == '\r' && style == PathStyle::Dos))
            to += c;
    }
}

} // namespace

// The lexer goes over the variant's pieces once: each slot gets the escaper
// of its place (one per different place), the screen learns them, and the
// words are found that two files could give the same name in.
void TemplateVariant::finish(PathStyle style, bool quoteNames) {
    m_fill.push_back({nullptr, m_bytes.size() - m_filled, 0, nullptr});
    // The bytes no longer move: the fill can point at them.
    std::size_t offset = 0;
    for (FillStep& step : m_fill) {
        step.literal = m_bytes.data() + offset;
        offset += step.literalLength;
    }

    m_quoteNames = quoteNames;
    ShellLexer lexer(style);
    std::unordered_map<std::size_t, std::vector<std::size_t>> escapersByHash;
    std::vector<std::size_t> pieceAt; // the lexer's position at each piece
    std::vector<std::optional<std::size_t>> wordOfSlot;
    std::size_t position = 0;
    std::size_t slot = 0;
    for (std::size_t at = 0; at < m_pieces.size(); ++at) {
        const Piece& piece = m_pieces[at];
        pieceAt.push_back(position);
        if (IsLiteral(piece.source)) {
            lexer.feedScript(std::string_view(m_bytes).substr(piece.offset, piece.length));
            position += piece.length;
            continue;
        }
        SlotContext where = lexer.slot();
        if (style == PathStyle::Dos)
            markNeighbours(at, where);
        std::vector<std::size_t>& alike = escapersByHash[HashOf(where)];
        const auto same = std::find_if(alike.begin(), alike.end(), [&](std::size_t index) {
            return m_escapers[index]->where() == where;
        });
        std::size_t index = m_escapers.size();
        if (same != alike.end()) {
            index = *same;
        } else {
            alike.push_back(index);
            m_escapers.push_back(std::make_unique<NameEscaper>(where));
        }
        const NameEscaper& escaper = *m_escapers[index];
        FillStep& step = m_fill[slot];
        step.escaper = &escaper;
        if (piece.source == PieceSource::Number) {
            m_numberChanges = m_numberChanges || DigitsMayChange(escaper);
            m_numberMayHaveProblem =
                m_numberMayHaveProblem || DigitsMayHaveProblem(escaper, quoteNames);
        } else {
            m_screen.add(escaper);
        }
        lexer.feedValue();
        wordOfSlot.push_back(lexer.word());
        ++position;
        ++slot;
    }
    pieceAt.push_back(position);
    m_openAtEnd = lexer.openAtEnd();
    findNamingWords(lexer.words(), pieceAt, wordOfSlot, style);
}

// For cmd: the script's own backslashes and quotes right around slot piece
// `at`, as a program's C runtime will read them with the value.
void TemplateVariant::markNeighbours(std::size_t at, SlotContext& where) const {
    const auto text = [this](const Piece& piece) {
        return std::string_view(m_bytes).substr(piece.offset, piece.length);
    };
    if (at > 0 && IsLiteral(m_pieces[at - 1].source) && where.landing == ContextKind::CmdUnquoted) {
        // Outside quotes now: a '"' right before closed a quote.
        const std::string_view before = text(m_pieces[at - 1]);
        const std::size_t last = before.find_last_not_of('\\');
        where.backslashesBefore =
            last == std::string_view::npos ? before.size() : before.size() - last - 1;
        where.afterClosingQuote = !before.empty() && before.back() == '"';
    }
    if (at + 1 >= m_pieces.size())
        return;
    if (!IsLiteral(m_pieces[at + 1].source)) {
        where.beforeValue = where.valueNext = true;
        return;
    }
    const std::string_view next = text(m_pieces[at + 1]);
    const std::size_t quote = next.find_first_not_of('\\');
    where.beforeQuote = quote != std::string_view::npos && next[quote] == '"';
    where.backslashesAfter = where.beforeQuote ? quote : 0;
    where.beforeValue = quote == std::string_view::npos && at + 2 < m_pieces.size() &&
                        !IsLiteral(m_pieces[at + 2].source);
}

// The words that hold a slot and may name a file, each made of the script's
// text in it and its values.
void TemplateVariant::findNamingWords(const std::vector<ScriptWord>& words,
                                      const std::vector<std::size_t>& pieceAt,
                                      const std::vector<std::optional<std::size_t>>& wordOfSlot,
                                      PathStyle style) {
    // Each piece's first slot from here on.
    std::vector<std::size_t> slotAt;
    std::size_t slots = 0;
    for (const Piece& piece : m_pieces) {
        slotAt.push_back(slots);
        slots += IsLiteral(piece.source) ? 0u : 1u;
    }
    std::vector<bool> holdsValue(words.size());
    for (const std::optional<std::size_t>& word : wordOfSlot) {
        if (word)
            holdsValue[*word] = true;
    }
    // The script's lines before a position, counted piece by piece as the
    // words come, each byte once.
    std::size_t line = 1;
    std::size_t counted = 0; // positions whose line breaks are counted
    std::size_t piece = 0;   // the piece that holds position `counted`
    const auto countTo = [&](std::size_t target) {
        while (counted < target) {
            while (pieceAt[piece + 1] <= counted)
                ++piece;
            const std::size_t upto = std::min(target, pieceAt[piece + 1]);
            const Piece& part = m_pieces[piece];
            if (part.source == PieceSource::Script) {
                const auto begin = m_bytes.begin() + static_cast<std::ptrdiff_t>(
                                                         part.offset + counted - pieceAt[piece]);
                line += static_cast<std::size_t>(
                    std::count(begin, begin + static_cast<std::ptrdiff_t>(upto - counted), '\n'));
            }
            counted = upto;
        }
    };
    for (std::size_t w = 0; w < words.size(); ++w) {
        if (!holdsValue[w])
            continue;
        const ScriptWord& word = words[w];
        countTo(word.begin);
        while (pieceAt[piece + 1] <= word.begin)
            ++piece;
        NamingWord named{w, line, 0, {}};
        bool first = true;
        for (std::size_t p = piece; p < m_pieces.size() && pieceAt[p] < word.end; ++p) {
            const Piece& part = m_pieces[p];
            if (!IsLiteral(part.source)) {
                if (first)
                    named.firstSlot = slotAt[p];
                first = false;
                named.parts.push_back({{}, FieldOf(part.source)});
                continue;
            }
            const std::size_t from = std::max(word.begin, pieceAt[p]) - pieceAt[p];
            const std::size_t to = std::min(word.end, pieceAt[p + 1]) - pieceAt[p];
            if (named.parts.empty() || named.parts.back().field != 0)
                named.parts.push_back({});
            AppendUnquoted(named.parts.back().text,
                           std::string_view(m_bytes).substr(part.offset + from, to - from), style);
        }
        if (IsNamingWord(named.parts))
            m_namingWords.push_back(std::move(named));
    }
}

namespace {

// The passes over the script's own characters, for names whose empty
// values are emptyFields: the script's pieces and the slots between them.
std::vector<WorkPiece> RunPasses(std::string_view script, unsigned emptyFields, bool moreTokens) {
    std::vector<WorkPiece> pieces;
    AppendScript(pieces, script);
    for (std::size_t pass = 0; pass < PassCount(moreTokens); ++pass)
        pieces = RunPass(std::move(pieces), PassSource(pass, moreTokens), emptyFields);
    return pieces;
}

// The script's line breaks become the style's line ends. An expansion is
// written as whole lines: one that does not end with the script's own line
// break gets a line end, and an empty one stays empty.
void EndLines(std::vector<WorkPiece>& pieces, PathStyle style) {
    const std::string_view lineEnd = style == PathStyle::Dos ? "\r\n" : "\n";
    const bool endsWithLineBreak = !pieces.empty() && pieces.back().source == PieceSource::Script &&
                                   pieces.back().text.ends_with(kScriptLineBreak);
    for (WorkPiece& piece : pieces) {
        if (piece.source == PieceSource::Script)
            SetLineEnds(piece.text, lineEnd);
    }
    if (!pieces.empty() && !endsWithLineBreak)
        AppendScript(pieces, lineEnd);
}

} // namespace

const TemplateVariant& ScriptTemplate::build(unsigned emptyFields) const {
    const std::lock_guard lock(m_building);
    if (const TemplateVariant* made = m_ready[emptyFields].load(std::memory_order_relaxed))
        return *made;

    std::vector<WorkPiece> pieces = RunPasses(m_script, emptyFields, m_options.moreTokens);
    EndLines(pieces, m_style);
    auto variant = std::make_unique<TemplateVariant>();
    for (const WorkPiece& piece : pieces) {
        if (piece.source == PieceSource::Script)
            variant->addLiteral(piece.source, piece.text);
        else if (piece.source == PieceSource::Version)
            variant->addLiteral(piece.source, kVersionText);
        else
            variant->addSlot(piece.source);
    }
    variant->finish(m_style, m_options.quoteNames);

    const TemplateVariant& made = *variant;
    m_variants[emptyFields] = std::move(variant);
    m_ready[emptyFields].store(&made, std::memory_order_release);
    return made;
}

} // namespace zembrot
