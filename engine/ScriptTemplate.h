#pragma once

#include "engine/FieldViews.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zembrot {

// The value a field slot stands for.
inline std::string_view FieldValue(const FieldViews& fields, std::uint8_t field) {
    switch (field) {
    case 1:
        return fields.fullName;
    case 2:
        return fields.drive;
    case 3:
        return fields.path;
    case 4:
        return fields.fileName;
    default:
        return fields.extension;
    }
}

// A script with its six passes done once, symbolically: literal pieces and
// slots for the file fields. For most files the expansion is the pieces with
// the field values put into the slots; see expandsDirectly() for when not.
class ScriptTemplate final {
public:
    explicit ScriptTemplate(std::string_view script);
    // The pieces point into the template's own bytes.
    ScriptTemplate(const ScriptTemplate&) = delete;
    ScriptTemplate& operator=(const ScriptTemplate&) = delete;

    // The piece kinds: 1..5 a slot for "$1".."$5", 0 a literal.
    struct Piece {
        std::uint8_t field;
        const char* data; // a literal's bytes, kept by the template
        std::size_t length;
    };

    // Whether filling the slots gives what the six passes give for these fields.
    // It does unless a later pass could meet a token the symbolic passes did
    // not see: one inside a value (a value holding "$"), or one made across a
    // slot's edge (a slot right behind a literal "$", where the value or,
    // through an empty value, the next piece supplies the digit).
    bool expandsDirectly(const FieldViews& fields) const;

    const std::vector<Piece>& pieces() const { return m_pieces; }
    // The size of the expansion filled from these fields.
    std::size_t directSize(const FieldViews& fields) const {
        std::size_t size = m_literalSize;
        for (std::uint8_t field = 1; field <= 5; ++field)
            size += m_slotCount[field] * FieldValue(fields, field).size();
        return size;
    }
    static std::string_view literal(const Piece& piece) { return {piece.data, piece.length}; }
    std::string_view script() const { return m_script; }

private:
    std::string m_script;
    std::string m_literals;
    std::vector<Piece> m_pieces;
    unsigned m_usedFields = 0; // bit k for a slot of field k
    std::size_t m_slotCount[6] = {};
    std::size_t m_literalSize = 0;
    bool m_slotBehindDollar = false;
};

} // namespace zembrot
