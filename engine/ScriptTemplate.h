#pragma once

#include "core/FileFields.h"
#include "core/PathStyle.h"
#include "engine/TokenPasses.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace zembrot {

// One piece of a name's expansion: the script's own bytes (with the path
// style's line ends, and the line end a last line is given), or the value one
// token inserted, exactly as the name holds it.
struct ExpansionPiece {
    PieceSource source;
    std::string_view bytes;
};

// The expansion of a script for every name whose empty values are the same
// ones: literal bytes and slots for the non-empty values. Filling the slots
// gives the batch lines of a name.
class TemplateVariant final {
public:
    // The fill points into the variant's own bytes, so a variant stays where
    // it was made.
    TemplateVariant() = default;
    TemplateVariant(const TemplateVariant&) = delete;
    TemplateVariant& operator=(const TemplateVariant&) = delete;

    // The bytes the expansion for these fields adds to the batch.
    std::size_t size(const FileFields& fields) const {
        std::size_t total = m_bytes.size();
        for (std::size_t k = 1; k <= kFieldCount; ++k)
            total += m_slotCount[k] * fields.value(k).size();
        return total;
    }

    // The line ends in the expansion that the script's own text makes; a line
    // break inside a value is none.
    std::size_t lineCount() const { return m_lineCount; }
    // How often the value of "$k" (k from 1 to kFieldCount) is inserted.
    std::size_t slotCount(std::size_t k) const { return m_slotCount[k]; }

    // Calls visit(ExpansionPiece) for every piece of the expansion, in order.
    template <class Visit> void forEachPiece(const FileFields& fields, Visit&& visit) const {
        for (const Piece& piece : m_pieces) {
            visit(ExpansionPiece{piece.source,
                                 IsLiteral(piece.source)
                                     ? std::string_view(m_bytes).substr(piece.offset, piece.length)
                                     : fields.value(FieldOf(piece.source))});
        }
    }

    // Writes the expansion to `to`, which has room for size(fields) bytes;
    // returns the end of what was written.
    char* write(const FileFields& fields, char* to) const;

private:
    friend class ScriptTemplate;

    // Made by the template, piece after piece, then finished.
    void addLiteral(PieceSource source, std::string_view text);
    void addSlot(PieceSource source);
    void finish();

    struct Piece {
        PieceSource source;
        std::size_t offset; // into m_bytes, for the script's bytes and the version text
        std::size_t length;
    };
    // The fill: a run of literal bytes, then the value of a field (0 for none).
    struct FillStep {
        const char* literal;
        std::size_t literalLength;
        std::size_t field;
    };

    std::string m_bytes; // every literal byte, in order
    std::vector<Piece> m_pieces;
    std::vector<FillStep> m_fill;
    std::array<std::size_t, kFieldCount + 1> m_slotCount{}; // by field; 0 unused
    std::size_t m_lineCount = 0;
    std::size_t m_filled = 0; // the literal bytes the fill has taken so far
};

// A script with its six passes done once, symbolically, where every inserted
// value is opaque: the passes search only the script's own characters, so no
// token is ever formed from a character of a name. The only thing a name
// changes about the passes is which of its values are empty: the script's
// characters on both sides of an empty value meet, and the later passes see
// them joined ("$$20" with an empty drive gives "$0"). So the template keeps
// one variant per set of empty values, each made on first use.
// The lines are the script's own: each CR LF of the script becomes the path
// style's line end (LF for POSIX), and an expansion that does not end with one
// gets one; a value's bytes are never changed.
//
// Safe to use from several threads at once.
class ScriptTemplate final {
public:
    ScriptTemplate(std::string_view script, PathStyle style);
    ~ScriptTemplate();
    ScriptTemplate(const ScriptTemplate&) = delete;
    ScriptTemplate& operator=(const ScriptTemplate&) = delete;

    PathStyle style() const { return m_style; }
    FileFields fieldsOf(std::string_view fullName) const {
        return DeriveFileFields(fullName, m_style);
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

    // Bit k - 1 stands for an empty "$k".
    static unsigned EmptyFields(const FileFields& fields) {
        unsigned empty = 0;
        for (std::size_t k = 1; k <= kFieldCount; ++k)
            empty |= static_cast<unsigned>(fields.value(k).empty()) << (k - 1);
        return empty;
    }
    const TemplateVariant& build(unsigned emptyFields) const;

    std::string m_script;
    PathStyle m_style;
    mutable std::array<std::atomic<const TemplateVariant*>, kVariantCount> m_ready{};
    mutable std::array<std::unique_ptr<TemplateVariant>, kVariantCount> m_variants;
    mutable std::mutex m_building;
};

} // namespace zembrot
