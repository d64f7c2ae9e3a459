#include "engine/ScriptTemplate.h"
#include "engine/ScriptExpansion.h"
#include "engine/TokenPasses.h"

namespace zembrot {

namespace {

// A piece during the symbolic passes: a literal holds its own text.
struct WorkPiece {
    std::uint8_t field; // 0 literal, 1..5 a field slot, 6 the version text
    std::string text;
};

constexpr std::uint8_t kVersionSlot = 6;

} // namespace

ScriptTemplate::ScriptTemplate(std::string_view script)
    : m_script(script) {
    std::vector<WorkPiece> pieces;
    if (!script.empty())
        pieces.push_back({0, std::string(script)});

    // Pass k splits every literal at its tokens; slots are never scanned, as
    // their values are assumed free of "$" (checked per file).
    for (std::size_t pass = 0; pass < kPassCount; ++pass) {
        const std::string_view token = kPassTokens[pass];
        const auto slot =
            static_cast<std::uint8_t>(pass + 1 == kPassCount ? kVersionSlot : pass + 1);
        std::vector<WorkPiece> next;
        for (WorkPiece& piece : pieces) {
            if (piece.field != 0) {
                next.push_back(std::move(piece));
                continue;
            }
            const std::string_view text = piece.text;
            std::size_t from = 0;
            for (std::size_t at; (at = text.find(token, from)) != std::string_view::npos;
                 from = at + token.size()) {
                if (at > from)
                    next.push_back({0, std::string(text.substr(from, at - from))});
                next.push_back({slot, {}});
            }
            if (from < text.size())
                next.push_back({0, std::string(text.substr(from))});
        }
        pieces.swap(next);
    }

    // Every field slot is followed by at least the version pass, which could
    // find "$0" made of that "$" and a value starting with "0".
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        if (pieces[i].field >= 1 && pieces[i].field <= 5 && pieces[i - 1].field == 0 &&
            pieces[i - 1].text.back() == '$')
            m_slotBehindDollar = true;
    }

    // The version text is fixed and the last pass: it becomes literal text.
    for (const WorkPiece& piece : pieces) {
        if (piece.field >= 1 && piece.field <= 5) {
            m_pieces.push_back({piece.field, nullptr, 0});
            m_usedFields |= 1u << piece.field;
            ++m_slotCount[piece.field];
            continue;
        }
        const std::string_view text =
            piece.field == 0 ? std::string_view(piece.text) : kVersionText;
        if (m_pieces.empty() || m_pieces.back().field != 0)
            m_pieces.push_back({0, nullptr, 0});
        m_literals.append(text);
        m_pieces.back().length += text.size();
        m_literalSize += text.size();
    }
    // Literal bytes no longer move: the pieces can point at them.
    std::size_t offset = 0;
    for (Piece& piece : m_pieces) {
        if (piece.field != 0)
            continue;
        piece.data = m_literals.data() + offset;
        offset += piece.length;
    }
}

bool ScriptTemplate::expandsDirectly(const FieldViews& fields) const {
    if (m_slotBehindDollar)
        return false;
    // Every value is a piece of the full name.
    if (fields.fullName.find('$') == std::string_view::npos)
        return true;
    for (std::uint8_t field = 1; field <= 5; ++field) {
        if ((m_usedFields & (1u << field)) &&
            FieldValue(fields, field).find('$') != std::string_view::npos)
            return false;
    }
    return true;
}

} // namespace zembrot
