#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zembrot {

// A text with a selection that behaves like a multi-line edit control without
// word wrap: lines break only at CR LF. Offsets count bytes.
class WorkBuffer final {
public:
    void setText(std::string_view text);
    std::size_t textLength() const { return m_text.size(); }
    const std::string& text() const { return m_text; }

    std::size_t selectionStart() const { return m_selStart; }
    std::size_t selectionLength() const { return m_selLength; }
    // The caret stands at start; the selection is empty.
    void setSelectionStart(std::size_t start);
    // Keeps the start; clipped to the end of the text.
    void setSelectionLength(std::size_t length);
    // Replaces the selected bytes; the caret ends behind the inserted text.
    void replaceSelection(std::string_view replacement);

    // The number of lines; the line after the last CR LF is not counted when it
    // is empty, so an empty text has none.
    std::size_t lineCount() const;
    // Line j (0-based) without its CR LF; empty past the last line.
    std::string_view line(std::size_t j) const;

private:
    std::string m_text;
    std::size_t m_selStart = 0;
    std::size_t m_selLength = 0;
};

} // namespace zembrot
