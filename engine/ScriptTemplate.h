// SPDX-License-Identifier: MIT
#pragma once

#include "core/FileFields.h"
#include "core/PathStyle.h"
#include "engine/NameEscaper.h"
#include "engine/ShellContext.h"
#include "engine/TokenPasses.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zembrot {

// One piece of a name's expansion: the script's own bytes (with the path
// style's line ends, and the line end a last line is given), the version
// text, or the value one token inserted.
struct ExpansionPiece {
    PieceSource source;
    // As the batch holds them: a value escaped for its place where it needs it.
    std::string_view bytes;
    // A value as the name gives it; empty for the script's own pieces.
    std::string_view value;
    // A value's insertion point: its place among the variant's slots.
    std::size_t slot = 0;
};

// A piece of a word: the script's own text, or the value of a field.
struct WordPart {
    std::string text;
    std::size_t field = 0; // 0 for text
};

// A word of a command whose expansion names a file that two files could
// both name: it holds "$4", "$5", "$6" or "$7" and neither "$1" nor "$8",
// which would tell two files apart. Its parts are the word as the shell
// gives it, with the script's own quotes taken off.
struct NamingWord {
    std::size_t key;       // the word's place among the expansion's words
    std::size_t line;      // the script's line it starts on, from 1
    std::size_t firstSlot; // the first value in it
    std::vector<WordPart> parts;
};

// The expansion of a script for every name whose empty values are the same
// ones: literal bytes and slots for the non-empty values. Filling the slots
// gives the batch lines of a name. Each slot knows where the shell reads its
// value (the lexer went over the variant's own bytes once) and, with quoted
// names, how to write a value so that the shell reads it as exactly its bytes.
class TemplateVariant final {
public:
    // The fill points into the variant's own bytes, so a variant stays where
    // it was made.
    TemplateVariant() = default;
    TemplateVariant(const TemplateVariant&) = delete;
    TemplateVariant& operator=(const TemplateVariant&) = delete;

    // One look at a name for every slot of the variant: whether a value may
    // be written otherwise than as it is, or have a problem. The calls below
    // that take it spare a writer a second look.
    using Look = NameScreen::Look;
    Look look(const FileFields& fields) const {
        return m_screen.look(fields.value(Field::FullName));
    }
    // Whether the writer needs a look to write names: only with names quoted.
    bool looksToWrite() const { return m_quoteNames; }

    // The bytes the expansion for these fields adds to the batch.
    std::size_t size(const FileFields& fields) const {
        return size(fields, m_quoteNames ? look(fields) : Look{});
    }
    std::size_t size(const FileFields& fields, const Look& look) const {
        if (!escapes(look))
            return rawSize(fields);
        std::size_t total = m_bytes.size();
        for (const FillStep& step : m_fill) {
            if (step.field != 0)
                total += step.escaper->escapedSize(fields.value(step.field));
        }
        return total;
    }

    // Writes the expansion to `to`, which has room for size(fields) bytes;
    // returns the end of what was written.
    char* write(const FileFields& fields, char* to) const {
        return write(fields, to, m_quoteNames ? look(fields) : Look{});
    }
    char* write(const FileFields& fields, char* to, const Look& look) const;

    // The line ends in the expansion that the script's own text makes; a line
    // break inside a value is none.
    std::size_t lineCount() const { return m_lineCount; }
    // How often the value of "$k" (k from 1 to kFieldCount) is inserted.
    std::size_t slotCount(std::size_t k) const { return m_slotCount[k]; }

    // Calls visit(ExpansionPiece) for every piece of the expansion, in order.
    // A piece's bytes are valid during the call.
    template <class Visit> void forEachPiece(const FileFields& fields, Visit&& visit) const {
        std::string escaped;
        std::size_t slot = 0;
        for (const Piece& piece : m_pieces) {
            if (IsLiteral(piece.source)) {
                visit(ExpansionPiece{piece.source,
                                     std::string_view(m_bytes).substr(piece.offset, piece.length),
                                     {},
                                     0});
                continue;
            }
            const std::string_view value = fields.value(FieldOf(piece.source));
            const NameEscaper& escaper = *m_fill[slot].escaper;
            std::string_view bytes = value;
            if (m_quoteNames && escaper.mayChange(value)) {
                escaped = escaper.escaped(value);
                bytes = escaped;
            }
            visit(ExpansionPiece{piece.source, bytes, value, slot});
            ++slot;
        }
    }

    // The check, slot by slot: why the value at a slot would not reach its
    // command as one unchanged word (with quoted names, only what escaping
    // cannot mend), and where it stands.
    std::optional<EscapeProblem> problemAt(std::size_t slot, std::string_view value) const {
        return m_fill[slot].escaper->problem(value, m_quoteNames);
    }
    const SlotContext& contextAt(std::size_t slot) const { return m_fill[slot].escaper->where(); }
    // Whether a value of these fields has a problem, slot by slot.
    bool hasProblem(const FileFields& fields) const {
        for (const FillStep& step : m_fill) {
            if (step.field != 0 && step.escaper->problem(fields.value(step.field), m_quoteNames))
                return true;
        }
        return false;
    }
    // False when no value of these fields has a problem; one look at the name.
    bool mayHaveProblem(const FileFields& fields) const { return mayHaveProblem(look(fields)); }
    bool mayHaveProblem(const Look& look) const {
        return m_numberMayHaveProblem || look.mayHaveProblem(m_quoteNames);
    }
    // What the script leaves open at its end, if anything: then every file's
    // expansion runs on into the next.
    const std::optional<OpenConstruct>& openAtEnd() const { return m_openAtEnd; }

    // The words two files could give the same name in.
    const std::vector<NamingWord>& namingWords() const { return m_namingWords; }

private:
    friend class ScriptTemplate;

    // Made by the template, piece after piece, then finished.
    void addLiteral(PieceSource source, std::string_view text);
    void addSlot(PieceSource source);
    void finish(PathStyle style, bool quoteNames);
    void markNeighbours(std::size_t at, SlotContext& where) const;
    void findNamingWords(const std::vector<ScriptWord>& words,
                         const std::vector<std::size_t>& pieceAt,
                         const std::vector<std::optional<std::size_t>>& wordOfSlot,
                         PathStyle style);

    std::size_t rawSize(const FileFields& fields) const {
        std::size_t total = m_bytes.size();
        for (std::size_t k = 1; k <= kFieldCount; ++k)
            total += m_slotCount[k] * fields.value(k).size();
        return total;
    }
    // Whether a value of the name looked at is written otherwise than as it is.
    bool escapes(const Look& look) const {
        return m_quoteNames && (m_numberChanges || look.mayChange());
    }

    struct Piece {
        PieceSource source;
        std::size_t offset; // into m_bytes, for the script's bytes and the version text
        std::size_t length;
    };
    // The fill: a run of literal bytes, then the value of a field (0 for none)
    // written by the escaper of its slot.
    struct FillStep {
        const char* literal;
        std::size_t literalLength;
        std::size_t field;
        const NameEscaper* escaper;
    };

    std::string m_bytes; // every literal byte, in order
    std::vector<Piece> m_pieces;
    std::vector<FillStep> m_fill;
    std::array<std::size_t, kFieldCount + 1> m_slotCount{}; // by field; 0 unused
    std::size_t m_lineCount = 0;
    std::size_t m_filled = 0; // the literal bytes the fill has taken so far

    bool m_quoteNames = false;
    std::vector<std::unique_ptr<NameEscaper>> m_escapers; // one per different context
    NameScreen m_screen;                                  // over the slots of the name's pieces
    // "$8" is no piece of the name, so the screen cannot tell for it.
    bool m_numberChanges = false;
    bool m_numberMayHaveProblem = false;
    std::optional<OpenConstruct> m_openAtEnd;
    std::vector<NamingWord> m_namingWords;
};

// A script with its passes done once, symbolically, where every inserted
// value is opaque: the passes search only the script's own characters, so no
// token is ever formed from a character of a name. The only thing a name
// changes about the passes is which of its values are empty: the script's
// characters on both sides of an empty value meet, and the later passes see
// them joined ("$$20" with an empty drive gives "$0"). So the template keeps
// one variant per set of empty values, each made on first use.
// The lines are the script's own: each CR LF of the script becomes the path
// style's line end (LF for POSIX), and an expansion that does not end with one
// gets one; with names quoted, a value is written so that the shell reads it
// as exactly its bytes, and otherwise as it is.
//
// Safe to use from several threads at once.
class ScriptTemplate final {
public:
    ScriptTemplate(std::string_view script, PathStyle style, const ExpansionOptions& options = {});
    ~ScriptTemplate();
    ScriptTemplate(const ScriptTemplate&) = delete;
    ScriptTemplate& operator=(const ScriptTemplate&) = delete;

    PathStyle style() const { return m_style; }
    const ExpansionOptions& options() const { return m_options; }
    // The fields of a name, without its number.
    FileFields fieldsOf(std::string_view fullName) const {
        return DeriveFileFields(fullName, m_style);
    }
    // The fields of file `index` (from 0) of a run, its number ("$8") too.
    FileFields fieldsOf(std::string_view fullName, std::size_t index,
                        FileNumbering& numbering) const {
        FileFields fields = DeriveFileFields(fullName, m_style);
        if (m_options.moreTokens)
            fields[Field::Number] = numbering.text(index + 1);
        return fields;
    }

    const TemplateVariant& variantFor(const FileFields& fields) const {
        const unsigned empty = EmptyFields(fields);
        if (const TemplateVariant* variant = m_ready[empty].load(std::memory_order_acquire))
            return *variant;
        return build(empty);
    }

    // The bytes one name adds to the batch, without expanding it.
    std::size_t expandedSize(const FileFields& fields) const {
        return variantFor(fields).size(fields);
    }
    // The pieces of one name's expansion, in order; see ExpansionPiece.
    template <class Visit> void forEachPiece(const FileFields& fields, Visit&& visit) const {
        variantFor(fields).forEachPiece(fields, visit);
    }

private:
    static constexpr unsigned kVariantCount = 1u << kFieldCount;

    // Bit k - 1 stands for an empty "$k". The number is never empty, and the
    // fields that are no tokens make no difference.
    unsigned EmptyFields(const FileFields& fields) const {
        unsigned empty = 0;
        for (std::size_t k = 1; k <= FieldsInUse(m_options.moreTokens); ++k) {
            if (k != static_cast<std::size_t>(Field::Number))
                empty |= static_cast<unsigned>(fields.value(k).empty()) << (k - 1);
        }
        return empty;
    }
    const TemplateVariant& build(unsigned emptyFields) const;

    std::string m_script;
    PathStyle m_style;
    ExpansionOptions m_options;
    mutable std::array<std::atomic<const TemplateVariant*>, kVariantCount> m_ready{};
    mutable std::array<std::unique_ptr<TemplateVariant>, kVariantCount> m_variants;
    mutable std::mutex m_building;
};

} // namespace zembrot
