#include "engine/ScriptTemplate.h"

#include <algorithm>
#include <cstring>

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
std::vector<WorkPiece> RunPass(std::vector<WorkPiece> pieces, std::size_t pass,
                               unsigned emptyFields) {
    const PieceSource source = PassSource(pass);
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

char* TemplateVariant::write(const FileFields& fields, char* to) const {
    for (const FillStep& step : m_fill) {
        CopyBytes(to, step.literal, step.literalLength);
        to += step.literalLength;
        const std::string_view value = fields.value(step.field);
        CopyBytes(to, value.data(), value.size());
        to += value.size();
    }
    return to;
}

ScriptTemplate::ScriptTemplate(std::string_view script, PathStyle style)
    : m_script(script)
    , m_style(style) {}

ScriptTemplate::~ScriptTemplate() = default;

const TemplateVariant& ScriptTemplate::build(unsigned emptyFields) const {
    const std::lock_guard lock(m_building);
    if (const TemplateVariant* made = m_ready[emptyFields].load(std::memory_order_relaxed))
        return *made;

    std::vector<WorkPiece> pieces;
    AppendScript(pieces, m_script);
    for (std::size_t pass = 0; pass < kPassCount; ++pass)
        pieces = RunPass(std::move(pieces), pass, emptyFields);

    auto variant = std::make_unique<TemplateVariant>();
    const std::string_view lineEnd = m_style == PathStyle::Dos ? "\r\n" : "\n";
    // An expansion is written as whole lines: one that does not end with the
    // script's own line break gets a line end, and an empty one stays empty.
    const bool endsWithLineBreak = !pieces.empty() && pieces.back().source == PieceSource::Script &&
                                   pieces.back().text.ends_with(kScriptLineBreak);
    for (WorkPiece& piece : pieces) {
        if (piece.source == PieceSource::Script)
            SetLineEnds(piece.text, lineEnd);
    }
    if (!pieces.empty() && !endsWithLineBreak)
        AppendScript(pieces, lineEnd);
    // Every LF of the script's own bytes ends a line, a lone one too (the shell
    // takes it as one); a CR alone does not.
    for (const WorkPiece& piece : pieces) {
        if (piece.source == PieceSource::Script)
            variant->m_lineCount +=
                static_cast<std::size_t>(std::count(piece.text.begin(), piece.text.end(), '\n'));
    }

    // The literal bytes in order; a run of them between two slots is one copy.
    std::vector<std::size_t> runStarts;
    std::size_t runStart = 0;
    for (const WorkPiece& piece : pieces) {
        const std::size_t offset = variant->m_bytes.size();
        if (IsLiteral(piece.source)) {
            const std::string_view text =
                piece.source == PieceSource::Script ? std::string_view(piece.text) : kVersionText;
            variant->m_bytes.append(text);
            variant->m_pieces.push_back({piece.source, offset, text.size()});
            continue;
        }
        const std::size_t field = FieldOf(piece.source);
        variant->m_pieces.push_back({piece.source, 0, 0});
        ++variant->m_slotCount[field];
        runStarts.push_back(runStart);
        variant->m_fill.push_back({nullptr, offset - runStart, field});
        runStart = offset;
    }
    runStarts.push_back(runStart);
    variant->m_fill.push_back({nullptr, variant->m_bytes.size() - runStart, 0});
    // The bytes no longer move: the fill can point at them.
    for (std::size_t i = 0; i < runStarts.size(); ++i)
        variant->m_fill[i].literal = variant->m_bytes.data() + runStarts[i];

    const TemplateVariant& made = *variant;
    m_variants[emptyFields] = std::move(variant);
    m_ready[emptyFields].store(&made, std::memory_order_release);
    return made;
}

} // namespace zembrot
