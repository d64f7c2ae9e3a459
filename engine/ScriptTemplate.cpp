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
    m_fill.push_back({nullptr, m_bytes.size() - m_filled, field});
    m_filled = m_bytes.size();
}

void TemplateVariant::finish() {
    m_fill.push_back({nullptr, m_bytes.size() - m_filled, 0});
    // The bytes no longer move: the fill can point at them.
    std::size_t offset = 0;
    for (FillStep& step : m_fill) {
        step.literal = m_bytes.data() + offset;
        offset += step.literalLength;
    }
}

namespace {

// The six passes over the script's own characters, for names whose empty
// values are emptyFields: the script's pieces and the slots between them.
std::vector<WorkPiece> RunPasses(std::string_view script, unsigned emptyFields) {
    std::vector<WorkPiece> pieces;
    AppendScript(pieces, script);
    for (std::size_t pass = 0; pass < kPassCount; ++pass)
        pieces = RunPass(std::move(pieces), pass, emptyFields);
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

    std::vector<WorkPiece> pieces = RunPasses(m_script, emptyFields);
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
    variant->finish();

    const TemplateVariant& made = *variant;
    m_variants[emptyFields] = std::move(variant);
    m_ready[emptyFields].store(&made, std::memory_order_release);
    return made;
}

} // namespace zembrot
